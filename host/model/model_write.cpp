// Writing model files: the lists one item a line, the way people write
// these files. Values the model holds as they were given are written so
// that they read back as the same doubles; values worked out from others
// (an arc's ends from its angles, an axis crossed from two others) are
// rounded, so that they read as the numbers they stand for.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "model/model_json.h"

namespace tevhost {

void append_json_string(std::string* out, std::string_view s) {
  std::string& text = *out;
  text += '"';
  for (char c : s) {
    switch (c) {
      case '"':
        text += "\\\"";
        break;
      case '\\':
        text += "\\\\";
        break;
      case '\b':
        text += "\\b";
        break;
      case '\f':
        text += "\\f";
        break;
      case '\n':
        text += "\\n";
        break;
      case '\r':
        text += "\\r";
        break;
      case '\t':
        text += "\\t";
        break;
      default:
        // The cast keeps bytes above 0x7f, which are negative where char is signed, from testing
        // as controls and being escaped.
        if (static_cast<unsigned char>(c) < 0x20) {
          char u[8];
          std::snprintf(u, sizeof u, "\\u%04x", static_cast<unsigned char>(c));
          text += u;
        } else {
          text += c;
        }
    }
  }
  text += '"';
}

namespace {

// A JSON text being written.
class Out {
 public:
  // The JSON so far; the writers below also append brackets and separators to it directly.
  std::string text;

  // A double: its shortest digits, in fixed notation with at least one
  // decimal ("10.0", "0.0001") when the point falls within 15 digits of
  // them, else in exponent form ("1e-05", "1.5e+20").
  void number(double v) {
    // JSON has no NaN or infinity, so these are written as null.
    if (!std::isfinite(v)) {
      text += "null";
      return;
    }
    // signbit also catches -0.0, so negative zero comes out as "-0.0"; the digits below are worked
    // out from the magnitude alone.
    if (std::signbit(v)) text += '-', v = -v;
    if (v == 0) {
      text += "0.0";
      return;
    }
    char buf[64];
    // Scientific to_chars with no precision gives the fewest digits that read back as the same
    // double, for example "1.2345e+03". One byte is held back for the terminator written after it.
    auto r = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::scientific);
    *r.ptr = '\0';
    // "d.ddde+XX": the digits and the exponent.
    std::string digits;
    const char* p = buf;
    for (; p < r.ptr && *p != 'e'; ++p)
      if (*p != '.') digits += *p;
    // p stops at the 'e', so atoi reads the signed exponent after it.
    const int exponent = std::atoi(p + 1);
    const int k = static_cast<int>(digits.size());
    // For 1234.5: digits "12345", k = 5, exponent 3, n = 4, so the second branch writes "1234.5".
    const int n = exponent + 1;  // the decimal point after n digits
    // The digits end before the point, so zeros are padded and ".0" added. For 100: digits "1", k
    // = 1, n = 3, giving "100.0".
    if (k <= n && n <= 15) {
      text += digits + std::string(static_cast<size_t>(n - k), '0') + ".0";
    } else if (0 < n && n <= 15) {
      text += digits.substr(0, static_cast<size_t>(n)) + "." + digits.substr(static_cast<size_t>(n));
    } else if (-4 < n && n <= 0) {
      // The point comes up to three places before the digits. For 0.0001: n = -3, giving "0.0001".
      // For 0.00001, n = -4 fails this test and falls through to the exponent form.
      text += "0." + std::string(static_cast<size_t>(-n), '0') + digits;
    } else {
      // One digit, the rest after a point, then the exponent n - 1 signed and at least two digits
      // wide: 1.5e20 gives "1.5e+20" and 1e-5 gives "1e-05".
      text += digits.substr(0, 1);
      if (k > 1) text += "." + digits.substr(1);
      char e[16];
      std::snprintf(e, sizeof e, "e%c%02d", n - 1 < 0 ? '-' : '+', std::abs(n - 1));
      text += e;
    }
  }
  void integer(long long v) { text += std::to_string(v); }
  void boolean(bool v) { text += v ? "true" : "false"; }
  void string(std::string_view s) { append_json_string(&text, s); }
  void point(const Vec3& p) {
    text += '[';
    for (int i = 0; i < 3; ++i) {
      if (i) text += ", ";
      number(p[i]);
    }
    text += ']';
  }
  void points(const std::vector<Vec3>& list) {
    text += '[';
    for (size_t i = 0; i < list.size(); ++i) {
      if (i) text += ", ";
      point(list[i]);
    }
    text += ']';
  }
  void numbers(const double* v, size_t n) {
    text += '[';
    for (size_t i = 0; i < n; ++i) {
      if (i) text += ", ";
      number(v[i]);
    }
    text += ']';
  }

  // Members of an object on one line: {"a": 1, "b": 2}.
  void open() { text += '{', first_ = true; }
  // Writes ", " before each member except the first since open(). One flag serves the whole Out,
  // so objects nested inside a member, such as a surface's mesh, are written as raw text instead.
  void key(const char* name) {
    if (!first_) text += ", ";
    first_ = false;
    text += '"';
    text += name;
    text += "\": ";
  }
  void close() { text += '}'; }

 private:
  bool first_ = true;
};

// Rounds to the nearest 1/scale. The zero test turns a result of -0.0 into 0.0: -1e-12 at scale
// 1e9 rounds to -0.0, which would otherwise print as "-0.0".
double rounded(double v, double scale) {
  const double r = std::round(v * scale) / scale;
  return r == 0 ? 0.0 : r;
}
// Worked-out points to 1e-9, worked-out directions to 1e-12.
Vec3 tidy_point(const Vec3& v) { return {rounded(v[0], 1e9), rounded(v[1], 1e9), rounded(v[2], 1e9)}; }
Vec3 tidy_direction(const Vec3& v) { return {rounded(v[0], 1e12), rounded(v[1], 1e12), rounded(v[2], 1e12)}; }

// Decides the version before anything is written. It answers 2 for source, units, a given
// tolerance, ellipse or bspline curves, or a circle with a nonzero start angle. It also answers 2
// for any surface other than plane, cylinder or extrusion, and for an x axis or a mesh. Otherwise
// it answers 1.
bool is_version_2(const Model& m) {
  if (!m.source.empty() || !m.units.empty() || m.tolerance_given) return true;
  for (const Edge& e : m.edges) {
    const CurveKind k = e.curve.kind;
    if (k == CurveKind::kEllipse || k == CurveKind::kBspline) return true;
    if (k == CurveKind::kCircle && e.curve.start_angle != 0) return true;
  }
  for (const Surface& s : m.surfaces) {
    switch (s.kind) {
      case SurfaceKind::kPlane:
      case SurfaceKind::kCylinder:
      case SurfaceKind::kExtrusion:
        break;
      default:
        return true;
    }
    if (s.has_x_axis || !s.mesh.points.empty() || !s.mesh.triangles.empty()) return true;
  }
  return false;
}

// Writes "curve" first and tessellation and label last. Values held as given (line ends, centers,
// radii, angles) are written exactly. An arc's ends come from c.point(0) and c.point(1) and are
// rounded to 1e-9; normals and the major axis are rounded to 1e-12.
void write_edge(Out& o, const Edge& e) {
  const Curve& c = e.curve;
  o.open();
  o.key("curve");
  o.string(c.kind_name());
  switch (c.kind) {
    case CurveKind::kLine:
      o.key("from"), o.point(c.from);
      o.key("to"), o.point(c.to);
      break;
    case CurveKind::kArc:
      o.key("center"), o.point(c.center);
      o.key("from"), o.point(tidy_point(c.point(0)));
      o.key("to"), o.point(tidy_point(c.point(1)));
      o.key("normal"), o.point(tidy_direction(c.normal()));
      break;
    case CurveKind::kCircle:
      o.key("center"), o.point(c.center);
      o.key("radius"), o.number(c.radius);
      o.key("normal"), o.point(tidy_direction(c.normal()));
      // "from" appears only for a nonzero start angle, the same case is_version_2 counts as
      // version 2.
      if (c.start_angle != 0) o.key("from"), o.point(tidy_point(c.point(0)));
      break;
    case CurveKind::kEllipse:
      o.key("center"), o.point(c.center);
      o.key("normal"), o.point(tidy_direction(c.normal()));
      o.key("major_axis"), o.point(tidy_direction(c.axis1));
      o.key("major_radius"), o.number(c.radius);
      o.key("minor_radius"), o.number(c.minor_radius);
      o.key("start_angle"), o.number(c.start_angle);
      o.key("end_angle"), o.number(c.end_angle);
      break;
    case CurveKind::kSpline:
      o.key("points"), o.points(c.points);
      break;
    case CurveKind::kBspline:
      o.key("degree"), o.integer(c.degree);
      o.key("poles"), o.points(c.poles);
      o.key("knots"), o.numbers(c.knots.data(), c.knots.size());
      // Weights are left out when empty.
      if (!c.weights.empty()) o.key("weights"), o.numbers(c.weights.data(), c.weights.size());
      break;
  }
  if (e.has_tessellation) o.key("tessellation"), o.points(e.tessellation);
  if (!e.label.empty()) o.key("label"), o.string(e.label);
  o.close();
}

// Feature, profile and contour edges are held as indices and written as names; at() throws
// std::out_of_range for an index outside its list.
void write_surface(Out& o, const Model& m, const Surface& s) {
  o.open();
  o.key("feature");
  o.string(m.features.at(s.feature).name);
  o.key("kind");
  o.string(s.kind_name());
  // x_axis and inward are written only when set, and inward only ever as true.
  auto x_axis = [&] {
    if (s.has_x_axis) o.key("x_axis"), o.point(tidy_direction(s.axis1));
  };
  auto inward = [&] {
    if (s.inward) o.key("inward"), o.boolean(true);
  };
  switch (s.kind) {
    case SurfaceKind::kPlane:
      o.key("origin"), o.point(s.origin);
      o.key("normal"), o.point(tidy_direction(s.normal));
      x_axis();
      break;
    case SurfaceKind::kCylinder:
      o.key("origin"), o.point(s.origin);
      o.key("axis"), o.point(tidy_direction(s.normal));
      o.key("radius"), o.number(s.radius);
      inward();
      x_axis();
      break;
    case SurfaceKind::kCone:
      o.key("origin"), o.point(s.origin);
      o.key("axis"), o.point(tidy_direction(s.normal));
      o.key("radius"), o.number(s.radius);
      o.key("half_angle"), o.number(s.half_angle);
      inward();
      x_axis();
      break;
    case SurfaceKind::kSphere:
      o.key("center"), o.point(s.origin);
      o.key("radius"), o.number(s.radius);
      inward();
      o.key("axis"), o.point(tidy_direction(s.normal));
      x_axis();
      break;
    case SurfaceKind::kTorus:
      o.key("center"), o.point(s.origin);
      o.key("axis"), o.point(tidy_direction(s.normal));
      o.key("major_radius"), o.number(s.radius);
      o.key("minor_radius"), o.number(s.minor_radius);
      inward();
      x_axis();
      break;
    case SurfaceKind::kBspline: {
      const BsplineNet& n = s.net;
      // The poles are held flat with nv to a row: row i spans [i*nv, (i+1)*nv). With nu = 2 and nv
      // = 3 the rows are [0,3) and [3,6), written as one list per row.
      const size_t nv = static_cast<size_t>(n.nv);
      o.key("degree_u"), o.integer(n.degree_u);
      o.key("degree_v"), o.integer(n.degree_v);
      o.key("poles");
      o.text += '[';
      for (size_t i = 0; i < static_cast<size_t>(n.nu); ++i) {
        if (i) o.text += ", ";
        // Each row is copied into a temporary vector so that points() can write it.
        o.points(std::vector<Vec3>(n.poles.begin() + static_cast<std::ptrdiff_t>(i * nv),
                                   n.poles.begin() + static_cast<std::ptrdiff_t>((i + 1) * nv)));
      }
      o.text += ']';
      o.key("knots_u"), o.numbers(n.knots_u.data(), n.knots_u.size());
      o.key("knots_v"), o.numbers(n.knots_v.data(), n.knots_v.size());
      if (!n.weights.empty()) {
        o.key("weights");
        o.text += '[';
        // Weights use the same row layout as the poles, nv numbers per row.
        for (size_t i = 0; i < static_cast<size_t>(n.nu); ++i) {
          if (i) o.text += ", ";
          o.numbers(n.weights.data() + i * nv, nv);
        }
        o.text += ']';
      }
      if (s.flip) o.key("flip"), o.boolean(true);
      break;
    }
    case SurfaceKind::kExtrusion:
      o.key("profile"), o.string(m.edges.at(s.profile).name);
      o.key("direction"), o.point(s.direction);
      if (s.flip) o.key("flip"), o.boolean(true);
      break;
  }
  // Each contour is a list of edge names, found through m.contours and then m.edges.
  o.key("contours");
  o.text += '[';
  for (size_t c = 0; c < s.contours.size(); ++c) {
    if (c) o.text += ", ";
    o.text += '[';
    const std::vector<int>& loop = m.contours.at(s.contours[c]).edges;
    for (size_t k = 0; k < loop.size(); ++k) {
      if (k) o.text += ", ";
      o.string(m.edges.at(loop[k]).name);
    }
    o.text += ']';
  }
  o.text += ']';
  if (s.has_pick_uv) o.key("pick_uv"), o.numbers(s.pick_uv.data(), 2);
  // The mesh is written when either list is non-empty; triangles are index triples written as
  // integers.
  if (!s.mesh.points.empty() || !s.mesh.triangles.empty()) {
    o.key("mesh");
    o.text += "{\"points\": ";
    o.points(s.mesh.points);
    o.text += ", \"triangles\": [";
    for (size_t t = 0; t < s.mesh.triangles.size(); ++t) {
      const std::array<int, 3>& tri = s.mesh.triangles[t];
      if (t) o.text += ", ";
      o.text +=
          "[" + std::to_string(tri[0]) + ", " + std::to_string(tri[1]) + ", " + std::to_string(tri[2]) + "]";
    }
    o.text += "]}";
  }
  if (!s.label.empty()) o.key("label"), o.string(s.label);
  o.close();
}

// "  "name": [\n    item,\n    item\n  ]", each item written by `each`.
template <typename List, typename Each>
void list(Out& o, const char* name, const List& items, Each each) {
  // Items are indented four spaces, one per line, with a comma after each item except the last. An
  // empty list gives "[\n  ]".
  o.text += "  \"";
  o.text += name;
  o.text += "\": [\n";
  for (size_t i = 0; i < items.size(); ++i) {
    o.text += "    ";
    each(items[i]);
    o.text += i + 1 < items.size() ? ",\n" : "\n";
  }
  o.text += "  ]";
}

}  // namespace

// The top-level members are written in a fixed order, one per line, with source, units and
// tolerance only when set. Features, edges and surfaces follow, each through list(), and the text
// ends with a newline after the closing brace.
std::string model_to_json(const Model& m) {
  Out o;
  o.text = "{\n  \"format\": \"tevhost-model\",\n  \"version\": ";
  o.integer(is_version_2(m) ? 2 : 1);
  o.text += ",\n  \"name\": ";
  o.string(m.name);
  if (!m.source.empty()) o.text += ",\n  \"source\": ", o.string(m.source);
  if (!m.units.empty()) o.text += ",\n  \"units\": ", o.string(m.units);
  if (m.tolerance_given) o.text += ",\n  \"tolerance\": ", o.number(m.tolerance);
  o.text += ",\n";
  list(o, "features", m.features, [&](const Feature& f) {
    o.open();
    o.key("type"), o.integer(f.type);
    if (!f.label.empty()) o.key("label"), o.string(f.label);
    o.close();
  });
  o.text += ",\n";
  list(o, "edges", m.edges, [&](const Edge& e) { write_edge(o, e); });
  o.text += ",\n";
  list(o, "surfaces", m.surfaces, [&](const Surface& s) { write_surface(o, m, s); });
  o.text += "\n}\n";
  return o.text;
}

}  // namespace tevhost
