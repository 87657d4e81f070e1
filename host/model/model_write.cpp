// Writing model files: the lists one item a line, the way people write
// these files. Values the model holds as they were given are written so
// that they read back as the same doubles; values worked out from others
// (an arc's ends from its angles, an axis crossed from two others) are
// rounded, so that they read as the numbers they stand for.
#include <cmath>
#include <string>

#include "model/json_write.h"
#include "model/model_json.h"

namespace tevhost {

namespace {

// The model file's writer with the model's shapes: points, lists of
// numbers, members.
class Out {
 public:
  JsonWriter json{JsonWriter::Layout::kLines};

  void point(const Vec3& p) {
    json.begin_array();
    for (double x : p) json.number(x);
    json.end_array();
  }
  void points(const Vec3* list, size_t n) {
    json.begin_array();
    for (size_t i = 0; i < n; ++i) point(list[i]);
    json.end_array();
  }
  void points(const std::vector<Vec3>& list) { points(list.data(), list.size()); }
  void numbers(const double* v, size_t n) {
    json.begin_array();
    for (size_t i = 0; i < n; ++i) json.number(v[i]);
    json.end_array();
  }
  void key(const char* name) { json.key(name); }
  void number(double v) { json.number(v); }
  void integer(long long v) { json.integer(v); }
  void boolean(bool v) { json.boolean(v); }
  void string(std::string_view s) { json.text(s); }
  void open() { json.begin_object(); }
  void close() { json.end_object(); }
};

double rounded(double v, double scale) {
  const double r = std::round(v * scale) / scale;
  return r == 0 ? 0.0 : r;
}
// Worked-out points to 1e-9, worked-out directions to 1e-12.
Vec3 tidy_point(const Vec3& v) { return {rounded(v[0], 1e9), rounded(v[1], 1e9), rounded(v[2], 1e9)}; }
Vec3 tidy_direction(const Vec3& v) { return {rounded(v[0], 1e12), rounded(v[1], 1e12), rounded(v[2], 1e12)}; }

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
      if (!c.weights.empty()) o.key("weights"), o.numbers(c.weights.data(), c.weights.size());
      break;
  }
  if (e.has_tessellation) o.key("tessellation"), o.points(e.tessellation);
  if (!e.label.empty()) o.key("label"), o.string(e.label);
  o.close();
}

void write_surface(Out& o, const Model& m, const Surface& s) {
  o.open();
  o.key("feature");
  o.string(m.features.at(s.feature).name);
  o.key("kind");
  o.string(s.kind_name());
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
      const size_t nv = static_cast<size_t>(n.nv);
      o.key("degree_u"), o.integer(n.degree_u);
      o.key("degree_v"), o.integer(n.degree_v);
      o.key("poles");
      o.json.begin_array();
      for (size_t i = 0; i < static_cast<size_t>(n.nu); ++i) o.points(n.poles.data() + i * nv, nv);
      o.json.end_array();
      o.key("knots_u"), o.numbers(n.knots_u.data(), n.knots_u.size());
      o.key("knots_v"), o.numbers(n.knots_v.data(), n.knots_v.size());
      if (!n.weights.empty()) {
        o.key("weights");
        o.json.begin_array();
        for (size_t i = 0; i < static_cast<size_t>(n.nu); ++i) o.numbers(n.weights.data() + i * nv, nv);
        o.json.end_array();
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
  o.key("contours");
  o.json.begin_array();
  for (int c : s.contours) {
    o.json.begin_array();
    for (int e : m.contours.at(c).edges) o.string(m.edges.at(e).name);
    o.json.end_array();
  }
  o.json.end_array();
  if (s.has_pick_uv) o.key("pick_uv"), o.numbers(s.pick_uv.data(), 2);
  if (!s.mesh.points.empty() || !s.mesh.triangles.empty()) {
    o.key("mesh");
    o.open();
    o.key("points");
    o.points(s.mesh.points);
    o.key("triangles");
    o.json.begin_array();
    for (const std::array<int, 3>& tri : s.mesh.triangles) {
      o.json.begin_array();
      for (int i : tri) o.integer(i);
      o.json.end_array();
    }
    o.json.end_array();
    o.close();
  }
  if (!s.label.empty()) o.key("label"), o.string(s.label);
  o.close();
}

// A member that lists items, each written by `each`.
template <typename List, typename Each>
void list(Out& o, const char* name, const List& items, Each each) {
  o.key(name);
  o.json.begin_array();
  for (const auto& item : items) each(item);
  o.json.end_array();
}

}  // namespace

std::string model_to_json(const Model& m) {
  Out o;
  o.open();
  o.key("format"), o.string("tevhost-model");
  o.key("version"), o.integer(is_version_2(m) ? 2 : 1);
  o.key("name"), o.string(m.name);
  if (!m.source.empty()) o.key("source"), o.string(m.source);
  if (!m.units.empty()) o.key("units"), o.string(m.units);
  if (m.tolerance_given) o.key("tolerance"), o.number(m.tolerance);
  list(o, "features", m.features, [&](const Feature& f) {
    o.open();
    o.key("type"), o.integer(f.type);
    if (!f.label.empty()) o.key("label"), o.string(f.label);
    o.close();
  });
  list(o, "edges", m.edges, [&](const Edge& e) { write_edge(o, e); });
  list(o, "surfaces", m.surfaces, [&](const Surface& s) { write_surface(o, m, s); });
  o.close();
  return o.json.text();
}

}  // namespace tevhost
