// Reading model files (docs/host-models.md). Everything a plug-in could
// trip over later is checked: every member's type, every reference,
// unknown members (most often a misspelt name), and the geometry of
// curves and surfaces; an error names the place in the file.
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_file.h"
#include "base/text_util.h"
#include "model/json_read.h"
#include "model/json_tree.h"
#include "model/model_json.h"
#include "model/model_schema.h"

namespace tevhost {

namespace {

using Type = JsonTree::Type;
using Index = std::uint32_t;

// Larger numbers are taken for mistakes: they would swamp every other
// coordinate of the picture and the host's tolerances.
constexpr double kMaxCoordinate = 1e9;
// Higher degrees are taken for mistakes as well.
constexpr int kMaxDegree = 64;

using Place = JsonPlace;

// Marked noreturn so a call can end a function or a switch case: integer() below has no return
// after its last bad().
[[noreturn]] void bad(const Place& place, std::string text) { json_bad(place, std::move(text)); }

std::string kind_of(Type type) { return json_kind(type); }

// All three kinds of number node count, so 1, 1.5 and large unsigned values alike pass where a
// number is wanted.
bool is_number(Type t) { return t == Type::kInteger || t == Type::kUnsigned || t == Type::kFloat; }

// The values of a model file.
class Values {
 public:
  // Holds a reference to the tree, which must outlive it; every read below reports mistakes
  // through bad() at the place passed in.
  explicit Values(const JsonTree& tree) : t_(tree) {}

  const JsonTree& tree() const { return t_; }
  Type type(Index v) const { return t_.node(v).type; }
  std::string kind(Index v) const { return kind_of(type(v)); }

  // Widens any number node to double and applies the ±1e9 limit; range_text lets a caller name
  // what is out of range, and the negated test refuses NaN as well.
  double number(Index v, const Place& place, const char* range_text) const {
    const JsonTree::Node& n = t_.node(v);
    double d = 0;
    switch (n.type) {
      case Type::kInteger:
        d = static_cast<double>(n.integer);
        break;
      case Type::kUnsigned:
        d = static_cast<double>(n.unsigned_);
        break;
      case Type::kFloat:
        d = n.number;
        break;
      default:
        bad(place, "expected a number, found " + kind_of(n.type));
    }
    if (!(std::fabs(d) <= kMaxCoordinate)) bad(place, range_text);
    return d;
  }
  double number(Index v, const Place& place) const {
    return number(v, place, "the number must lie within -1e9 and 1e9");
  }

  // Whole-number nodes only, so 2.0 is refused; a signed value below -2147483647 or an unsigned
  // one above 2147483647 is refused, which leaves out the lowest 32-bit int.
  int integer(Index v, const Place& place) const {
    const JsonTree::Node& n = t_.node(v);
    if (n.type == Type::kInteger) {
      if (n.integer < -2147483647LL) bad(place, "the number does not fit 32 bits");
      return static_cast<int>(n.integer);
    }
    if (n.type == Type::kUnsigned) {
      if (n.unsigned_ > 2147483647ULL) bad(place, "the number does not fit 32 bits");
      return static_cast<int>(n.unsigned_);
    }
    bad(place, "expected a whole number, found " + kind_of(n.type));
  }

  void expect_array(Index v, const Place& place) const {
    if (type(v) != Type::kArray) bad(place, "expected an array, found " + kind(v));
  }

  // Calls each(index, value) for the elements of an array.
  template <typename Each>
  void elements(Index array, Each each) const {
    // Starts at first(array) and moves on through next(); the count comes from the array's node,
    // and i is passed along for error places.
    Index v = JsonTree::first(array);
    for (std::uint32_t i = 0; i < t_.node(array).count; ++i, v = t_.next(v)) each(static_cast<size_t>(i), v);
  }

  // The coordinates are read as the nodes that follow first(v) in turn. A float within the limit
  // is taken at once without building a Place; anything else is checked for type and then range at
  // its own place, so integer coordinates such as 2 are accepted too.
  Vec3 vec(Index v, const Place& place) const {
    const JsonTree::Node& n = t_.node(v);
    if (n.type != Type::kArray || n.count != 3)
      bad(place, "expected an array of 3 numbers (x, y, z), found " +
                     (n.type == Type::kArray ? "an array of " + std::to_string(n.count) : kind_of(n.type)));
    Vec3 out;
    Index c = JsonTree::first(v);
    for (int i = 0; i < 3; ++i, ++c) {
      const Type t = type(c);
      if (t == Type::kFloat && std::fabs(t_.node(c).number) <= kMaxCoordinate) {
        out[i] = t_.node(c).number;  // the common case, at once
        continue;
      }
      const Place at = place.item(static_cast<size_t>(i));
      if (!is_number(t)) bad(at, "expected a number, found " + kind_of(t));
      out[i] = number(c, at, "a coordinate must lie within -1e9 and 1e9");
    }
    return out;
  }

  // Refuses a non-array, then reads each element as a point, a bad one reported at its index.
  std::vector<Vec3> vecs(Index array, const Place& place) const {
    expect_array(array, place);
    std::vector<Vec3> out;
    out.reserve(t_.node(array).count);
    elements(array, [&](size_t i, Index v) { out.push_back(vec(v, place.item(i))); });
    return out;
  }

  // Each element is held to the ±1e9 limit and reported at its own index.
  std::vector<double> numbers(Index array, const Place& place) const {
    expect_array(array, place);
    std::vector<double> out;
    out.reserve(t_.node(array).count);
    elements(array, [&](size_t i, Index v) { out.push_back(number(v, place.item(i))); });
    return out;
  }

  // "E12" -> 11 when the model has that many; else an error at the place.
  int reference(Index v, const Place& place, char letter, size_t count, const char* what) const {
    // The same rules as for item names: the letter, then a decimal number without leading zero;
    // "E12" with count 20 gives 11, and the loop stops once n passes 1e8 so a long run of digits
    // cannot overflow it.
    if (type(v) != Type::kString)
      bad(place, std::string("expected the name of ") + what + " (\"" + letter + "1\"...), found " + kind(v));
    const std::string_view name = t_.string(v);
    size_t n = 0;
    bool ok = name.size() >= 2 && name[0] == letter && name[1] != '0';
    for (size_t i = 1; ok && i < name.size(); ++i) {
      if (name[i] < '0' || name[i] > '9' || n > 100000000)
        ok = false;
      else
        n = n * 10 + static_cast<size_t>(name[i] - '0');
    }
    if (!ok || n < 1 || n > count) {
      std::string range =
          count == 0 ? std::string("the model has none")
                     : std::string("the model has ") + letter + "1 to " + letter + std::to_string(count);
      bad(place, quoted(name) + " names no " + what + " (" + range + ")");
    }
    return static_cast<int>(n - 1);
  }

 private:
  const JsonTree& t_;
};

// Reading one object: its members by name; at the end every member must
// be one the schema gives the object.
class Reader {
 public:
  // Member lookup and the check against the schema are left to JsonObject over the same tree; this
  // class adds typed reads that report at the member's place.
  Reader(const Values& values, Index object, const Place& place)
      : v_(values), object_(values.tree(), object, place) {}

  const Place& place() const { return object_.place(); }
  Place at(std::string_view key) const { return object_.at(key); }
  bool has(std::string_view key) const { return object_.has(key); }
  Index member(std::string_view key) const { return object_.value(key); }

  std::string text(std::string_view key) {
    Index v = member(key);
    if (v_.type(v) != Type::kString) bad(at(key), "expected a text, found " + v_.kind(v));
    return std::string(v_.tree().string(v));
  }
  // The fallback only when the key is absent; a present value that is not a text still throws.
  std::string text_or(std::string_view key, const std::string& fallback) {
    return has(key) ? text(key) : fallback;
  }
  double number(std::string_view key) { return v_.number(member(key), at(key)); }
  int integer(std::string_view key) { return v_.integer(member(key), at(key)); }
  bool flag_or(std::string_view key, bool fallback) {
    if (!has(key)) return fallback;
    Index v = member(key);
    if (v_.type(v) != Type::kBoolean) bad(at(key), "expected true or false, found " + v_.kind(v));
    return v_.tree().node(v).boolean;
  }
  Vec3 vec(std::string_view key) { return v_.vec(member(key), at(key)); }
  Vec3 vec_or(std::string_view key, const Vec3& fallback) { return has(key) ? vec(key) : fallback; }
  // A vector with a length.
  Vec3 direction(std::string_view key, const char* what) {
    // Only an exactly zero vector is refused; what names it in the message, as in "the axis has no
    // length".
    const Vec3 d = vec(key);
    if (length(d) == 0) bad(at(key), std::string("the ") + what + " has no length");
    return d;
  }
  Index array(std::string_view key) {
    Index v = member(key);
    v_.expect_array(v, at(key));
    return v;
  }

  // Every member of the object must be one the schema gives it.
  void done(schema::Members known) const { object_.only(known); }

 private:
  const Values& v_;
  JsonObject object_;
};

// The degree of a B-spline, within 1 and kMaxDegree.
int degree(Reader& r, std::string_view key) {
  // Read as a whole number, then held to 1 to 64.
  const int d = r.integer(key);
  if (d < 1 || d > kMaxDegree)
    bad(r.at(key), "the degree must lie within 1 and " + std::to_string(kMaxDegree));
  return d;
}

// The knots of a B-spline of the degree over so many poles (already
// checked to be enough).
std::vector<double> knots(const Values& v, Reader& r, std::string_view key, int degree, size_t poles) {
  // Callers run enough_poles first, so bspline_problem sees a degree and pole count that fit; a
  // non-empty answer is the error text, reported at the knots.
  const Place at = r.at(key);
  std::vector<double> k = v.numbers(r.member(key), at);
  const std::string why = bspline_problem(degree, poles, k);
  if (!why.empty()) bad(at, why);
  return k;
}

// Degree d needs d + 1 poles: a cubic needs 4.
void enough_poles(const Reader& r, std::string_view key, int degree, size_t poles) {
  if (poles < static_cast<size_t>(degree) + 1)
    bad(r.at(key), "a B-spline of degree " + std::to_string(degree) + " needs at least " +
                       std::to_string(degree + 1) + " poles, not " + std::to_string(poles));
}

// Each weight must be above 0; a zero or negative one is reported at its index.
void check_weights(const Place& place, const std::vector<double>& weights) {
  for (size_t i = 0; i < weights.size(); ++i)
    if (!(weights[i] > 0)) bad(place.item(i), "a weight must be above 0");
}

// Turns a parsed tree into a Model item by item, in the order features, edges, surfaces; it keeps
// the file's tolerance for building curves and reports progress over edges and surfaces.
class ModelReader {
 public:
  ModelReader(const JsonTree& tree, const LoadProgress& progress) : v_(tree), progress_(progress) {}

  // Top-level members are read and checked against the schema before any item, so a misspelt
  // top-level name is reported before item errors.
  Model read() {
    const Place top;
    Reader r(v_, v_.tree().root(), top);
    Model m;
    m.name = r.text_or("name", "unnamed model");
    if (r.has("format")) {
      std::string format = r.text("format");
      if (format != "tevhost-model")
        bad(r.at("format"), "expected \"tevhost-model\", found " + tevhost::quoted(format));
    }
    if (r.has("version")) {
      int version = r.integer("version");
      // Versions 1 and 2 are read the same way here; the number is only checked.
      if (version != 1 && version != 2)
        bad(r.at("version"), "this host reads versions 1 and 2, not " + std::to_string(version));
    }
    m.source = r.text_or("source", "");
    m.units = r.text_or("units", "");
    // Optional; when present it must be above 0, and tolerance_given tells finish() to keep it
    // rather than settle its own.
    if (r.has("tolerance")) {
      m.tolerance = r.number("tolerance");
      if (!(m.tolerance > 0)) bad(r.at("tolerance"), "the tolerance must be above 0");
      m.tolerance_given = true;
    }
    // Read before the edges because arcs, circles and ellipses are built with it; 0 when the file
    // gives none.
    tolerance_ = m.tolerance;
    const Index features = r.array("features");
    const Index edges = r.array("edges");
    const Index surfaces = r.array("surfaces");
    r.done(schema::kModel);

    const Place features_at = top.member("features"), edges_at = top.member("edges"),
                surfaces_at = top.member("surfaces");
    // The counts as written bound the names of features and edges that surfaces may use.
    const size_t nf = v_.tree().node(features).count, ne = v_.tree().node(edges).count,
                 ns = v_.tree().node(surfaces).count;
    // Progress counts edges and surfaces only; step() is called once per item, so total_ is never
    // divided by when both lists are empty.
    total_ = ne + ns;
    v_.elements(features, [&](size_t i, Index j) {
      const Place at = features_at.item(i);
      Reader f(v_, j, at);
      Feature feature;
      feature.type = f.integer("type");
      feature.label = f.text_or("label", "");
      f.done(schema::kFeature);
      m.features.push_back(std::move(feature));
    });
    m.edges.reserve(ne);
    v_.elements(edges, [&](size_t i, Index j) {
      m.edges.push_back(read_edge(j, edges_at.item(i)));
      step();
    });
    m.surfaces.reserve(ns);
    v_.elements(surfaces, [&](size_t i, Index j) {
      m.surfaces.push_back(read_surface(j, surfaces_at.item(i), nf, ne, &m));
      step();
    });
    return m;
  }

 private:
  // Reports every 1024th item: with 3000 items it gives 1024/3000 ≈ 0.34 and 2048/3000 ≈ 0.68, and
  // nothing at the end.
  void step() {
    if (progress_ && ++done_ % 1024 == 0)
      progress_("building the model", static_cast<double>(done_) / static_cast<double>(total_));
  }

  // The curve member picks the kind and so which members are read; the schema's members for that
  // curve are checked at the end, after the optional tessellation.
  Edge read_edge(Index j, const Place& path) {
    Reader r(v_, j, path);
    Edge e;
    e.label = r.text_or("label", "");
    const std::string curve = r.text("curve");
    CurveKind kind{};
    if (!find_kind(kCurveKinds, curve, &kind))
      bad(r.at("curve"),
          "unknown curve " + tevhost::quoted(curve) + " (known: " + kind_names(kCurveKinds) + ")");
    std::string why;
    switch (kind) {
      case CurveKind::kLine:
        e.curve.kind = kind;
        e.curve.from = r.vec("from");
        e.curve.to = r.vec("to");
        // Only ends that are exactly equal are refused.
        if (length(e.curve.to - e.curve.from) == 0) bad(path, "the line starts where it ends");
        break;
      case CurveKind::kArc:
        // make_arc builds the arc from its centre and ends with the model's tolerance, or gives
        // the reason in why; the normal is +Z unless given.
        if (!make_arc(r.vec("center"), r.vec("from"), r.vec("to"), r.vec_or("normal", {0, 0, 1}), &e.curve,
                      &why, tolerance_))
          bad(path, "not an arc: " + why);
        break;
      case CurveKind::kCircle: {
        const Vec3 center = r.vec("center");
        const double radius = r.number("radius");
        const Vec3 normal = r.vec_or("normal", {0, 0, 1});
        // from is optional; without it make_circle gets nullptr.
        const bool has_from = r.has("from");
        const Vec3 from = has_from ? r.vec("from") : Vec3{};
        if (!make_circle(center, radius, normal, has_from ? &from : nullptr, &e.curve, &why, tolerance_))
          bad(path, "not a circle: " + why);
        break;
      }
      case CurveKind::kEllipse:
        // Unlike an arc or a circle, an ellipse needs its normal given; all seven members are
        // required.
        if (!make_ellipse(r.vec("center"), r.vec("normal"), r.vec("major_axis"), r.number("major_radius"),
                          r.number("minor_radius"), r.number("start_angle"), r.number("end_angle"), &e.curve,
                          &why, tolerance_))
          bad(path, "not an ellipse: " + why);
        break;
      case CurveKind::kSpline:
        e.curve.kind = kind;
        e.curve.points = v_.vecs(r.array("points"), r.at("points"));
        if (e.curve.points.size() < 2) bad(r.at("points"), "a spline needs at least 2 points");
        break;
      // Read in the order the checks need: degree, poles, their count, knots against both, then
      // optional weights, one per pole and each above 0.
      case CurveKind::kBspline: {
        const int d = degree(r, "degree");
        std::vector<Vec3> poles = v_.vecs(r.array("poles"), r.at("poles"));
        enough_poles(r, "poles", d, poles.size());
        std::vector<double> k = knots(v_, r, "knots", d, poles.size());
        std::vector<double> weights;
        if (r.has("weights")) {
          weights = v_.numbers(r.array("weights"), r.at("weights"));
          if (weights.size() != poles.size())
            bad(r.at("weights"), "expected one weight per pole (" + std::to_string(poles.size()) +
                                     "), found " + std::to_string(weights.size()));
          check_weights(r.at("weights"), weights);
        }
        if (!make_bspline(d, std::move(poles), std::move(k), std::move(weights), &e.curve, &why))
          bad(path, "not a B-spline: " + why);
        break;
      }
    }
    // May be an empty array; has_tessellation is still set.
    if (r.has("tessellation")) {
      e.has_tessellation = true;
      e.tessellation = v_.vecs(r.array("tessellation"), r.at("tessellation"));
    }
    r.done(schema::find(schema::kCurves, curve)->members);
    return e;
  }

  // The frame of an analytic surface: its normal or axis and, if given,
  // the direction of u.
  void frame(Reader& r, Surface* s, const char* axis_key, const char* what) {
    // The normal or axis must have a length; an optional x_axis must stand across it, the dot
    // product of the unit vectors within 1e-6, and is kept in axis1 with has_x_axis set so it is
    // not laid in from the world's X axis.
    s->normal = r.direction(axis_key, what);
    if (!r.has("x_axis")) return;
    const Vec3 x = r.direction("x_axis", "x axis");
    if (std::fabs(dot(unit(x), unit(s->normal))) > 1e-6)
      bad(r.at("x_axis"), std::string("the x axis does not lie across the ") + what);
    s->axis1 = x;
    s->has_x_axis = true;
  }

  // Poles come as rows: nu rows of nv poles, stored row after row, so pole (i, j) sits at i * nv +
  // j; 4 rows of 5 give 20 poles, and (2, 3) is at 13. Weights, when given, take the same shape.
  void read_bspline_surface(Reader& r, Surface* s) {
    BsplineNet& n = s->net;
    n.degree_u = degree(r, "degree_u");
    n.degree_v = degree(r, "degree_v");
    const Index rows = r.array("poles");
    const Place poles_at = r.at("poles");
    v_.elements(rows, [&](size_t i, Index row) {
      const Place row_at = poles_at.item(i);
      std::vector<Vec3> points = v_.vecs(row, row_at);
      // The first row sets nv for every row after it.
      if (i == 0) n.nv = static_cast<int>(points.size());
      if (points.size() != static_cast<size_t>(n.nv))
        bad(row_at, "a row of " + std::to_string(points.size()) + " poles; the first row has " +
                        std::to_string(n.nv));
      n.poles.insert(n.poles.end(), points.begin(), points.end());
    });
    // With no rows at all nu is 0, which enough_poles refuses since the degree is at least 1.
    n.nu = static_cast<int>(v_.tree().node(rows).count);
    enough_poles(r, "poles", n.degree_u, static_cast<size_t>(n.nu));
    // Too few poles per row is reported at the first row, which set nv.
    if (n.nv < n.degree_v + 1)
      bad(poles_at.item(0), "a B-spline of degree " + std::to_string(n.degree_v) +
                                " needs rows of at least " + std::to_string(n.degree_v + 1) + " poles, not " +
                                std::to_string(n.nv));
    n.knots_u = knots(v_, r, "knots_u", n.degree_u, static_cast<size_t>(n.nu));
    n.knots_v = knots(v_, r, "knots_v", n.degree_v, static_cast<size_t>(n.nv));
    // One row of weights per row of poles, each as long as a row of poles.
    if (r.has("weights")) {
      const Index rows_w = r.array("weights");
      const Place weights_at = r.at("weights");
      if (v_.tree().node(rows_w).count != static_cast<std::uint32_t>(n.nu))
        bad(weights_at,
            "expected a row of weights for each of the " + std::to_string(n.nu) + " rows of poles");
      v_.elements(rows_w, [&](size_t i, Index row) {
        const Place row_at = weights_at.item(i);
        std::vector<double> w = v_.numbers(row, row_at);
        if (w.size() != static_cast<size_t>(n.nv))
          bad(row_at, "expected " + std::to_string(n.nv) + " weights, one per pole, found " +
                          std::to_string(w.size()));
        check_weights(row_at, w);
        n.weights.insert(n.weights.end(), w.begin(), w.end());
      });
    }
    s->flip = r.flag_or("flip", false);
  }

  // The mesh is an object of points and triangles; each corner must be a whole number naming a
  // point, 0 to count - 1.
  void read_mesh(Reader& outer, Surface* s) {
    const Place at = outer.at("mesh");
    Reader r(v_, outer.member("mesh"), at);
    s->mesh.points = v_.vecs(r.array("points"), r.at("points"));
    const Index triangles = r.array("triangles");
    const Place triangles_at = r.at("triangles");
    const auto count = static_cast<std::int64_t>(s->mesh.points.size());
    s->mesh.triangles.reserve(v_.tree().node(triangles).count);
    v_.elements(triangles, [&](size_t i, Index t) {
      const JsonTree::Node& n = v_.tree().node(t);
      const Place t_at = triangles_at.item(i);
      if (n.type != Type::kArray || n.count != 3)
        bad(t_at, "expected an array of 3 point indices, found " +
                      (n.type == Type::kArray ? "an array of " + std::to_string(n.count) : kind_of(n.type)));
      std::array<int, 3> corners{};
      for (int k = 0; k < 3; ++k) {
        // The corners are read as the three nodes right after the triangle's own node.
        const JsonTree::Node& c = v_.tree().node(t + 1 + static_cast<Index>(k));
        // The common case, an unsigned index inside the list, is taken at once; every other corner
        // ends in an error, a negative integer included, with the list's range in the message: for
        // 5 points "it has 0 to 4".
        if (c.type == Type::kUnsigned && c.unsigned_ < static_cast<std::uint64_t>(count)) {
          corners[k] = static_cast<int>(c.unsigned_);
          continue;
        }
        const Place c_at = t_at.item(static_cast<size_t>(k));
        if (c.type != Type::kUnsigned && c.type != Type::kInteger)
          bad(c_at, "expected a whole number (a point's index), found " + kind_of(c.type));
        const std::string index =
            c.type == Type::kInteger ? std::to_string(c.integer) : std::to_string(c.unsigned_);
        bad(c_at, "the index " + index + " names no point of the mesh (" +
                      (count == 0 ? std::string("it has none") : "it has 0 to " + std::to_string(count - 1)) +
                      ")");
      }
      s->mesh.triangles.push_back(corners);
    });
    r.done(schema::kMesh);
  }

  // The kind picks the members, as the curve does for edges; contours go onto model->contours as
  // they are read, so their indices run across all surfaces in file order.
  Surface read_surface(Index j, const Place& path, size_t features, size_t edges, Model* model) {
    Reader r(v_, j, path);
    Surface s;
    s.label = r.text_or("label", "");
    s.feature = v_.reference(r.member("feature"), r.at("feature"), 'F', features, "feature");
    const std::string kind = r.text("kind");
    if (!find_kind(kSurfaceKinds, kind, &s.kind))
      bad(r.at("kind"),
          "unknown surface kind " + tevhost::quoted(kind) + " (known: " + kind_names(kSurfaceKinds) + ")");
    switch (s.kind) {
      case SurfaceKind::kPlane:
        s.origin = r.vec("origin");
        frame(r, &s, "normal", "normal");
        break;
      case SurfaceKind::kCylinder:
        s.origin = r.vec("origin");
        frame(r, &s, "axis", "axis");
        s.radius = r.number("radius");
        if (!(s.radius > 0)) bad(r.at("radius"), "the radius must be above 0");
        s.inward = r.flag_or("inward", false);
        break;
      case SurfaceKind::kCone:
        s.origin = r.vec("origin");
        frame(r, &s, "axis", "axis");
        s.radius = r.number("radius");
        // A cone may have radius 0, its apex at the origin.
        if (!(s.radius >= 0)) bad(r.at("radius"), "the radius must be 0 or above");
        s.half_angle = r.number("half_angle");
        // Strictly inside -pi/2 to pi/2 and not 0; a negative angle makes the radius shrink as v
        // grows.
        if (!(std::fabs(s.half_angle) < kPi / 2) || s.half_angle == 0)
          bad(r.at("half_angle"), "the half angle must lie between -pi/2 and pi/2 and not be 0");
        s.inward = r.flag_or("inward", false);
        break;
      case SurfaceKind::kSphere:
        s.origin = r.vec("center");
        s.radius = r.number("radius");
        if (!(s.radius > 0)) bad(r.at("radius"), "the radius must be above 0");
        // A sphere's axis is optional; an x_axis without it is refused, since it is checked
        // against the axis.
        if (r.has("axis"))
          frame(r, &s, "axis", "axis");
        else if (r.has("x_axis"))
          bad(r.at("x_axis"), "an x axis needs the axis it lies across");
        s.inward = r.flag_or("inward", false);
        break;
      case SurfaceKind::kTorus:
        s.origin = r.vec("center");
        frame(r, &s, "axis", "axis");
        s.radius = r.number("major_radius");
        if (!(s.radius > 0)) bad(r.at("major_radius"), "the major radius must be above 0");
        s.minor_radius = r.number("minor_radius");
        if (!(s.minor_radius > 0)) bad(r.at("minor_radius"), "the minor radius must be above 0");
        s.inward = r.flag_or("inward", false);
        break;
      case SurfaceKind::kBspline:
        read_bspline_surface(r, &s);
        break;
      case SurfaceKind::kExtrusion:
        s.profile = v_.reference(r.member("profile"), r.at("profile"), 'E', edges, "edge");
        s.direction = r.direction("direction", "direction");
        s.flip = r.flag_or("flip", false);
        break;
    }
    const Index contours = r.array("contours");
    const Place contours_at = r.at("contours");
    // At least one contour, each with at least one edge named "E1" upward within the edge count.
    if (v_.tree().node(contours).count == 0) bad(contours_at, "a surface needs at least one contour");
    v_.elements(contours, [&](size_t c, Index list) {
      const Place cpath = contours_at.item(c);
      if (v_.type(list) != Type::kArray)
        bad(cpath, "expected an array of edge names, found " + v_.kind(list));
      if (v_.tree().node(list).count == 0) bad(cpath, "a contour needs at least one edge");
      Contour contour;
      contour.edges.reserve(v_.tree().node(list).count);
      v_.elements(list, [&](size_t k, Index name) {
        contour.edges.push_back(v_.reference(name, cpath.item(k), 'E', edges, "edge"));
      });
      model->contours.push_back(std::move(contour));
      s.contours.push_back(static_cast<int>(model->contours.size()) - 1);
    });
    if (r.has("pick_uv")) {
      const Index uv = r.array("pick_uv");
      const JsonTree& t = v_.tree();
      // The two numbers are taken as the nodes right after the array's node; both are held to the
      // ±1e9 limit and reported at their own index.
      if (t.node(uv).count != 2 || !is_number(v_.type(uv + 1)) || !is_number(v_.type(uv + 2)))
        bad(r.at("pick_uv"), "expected an array of 2 numbers (u, v)");
      s.has_pick_uv = true;
      s.pick_uv = {v_.number(uv + 1, r.at("pick_uv").item(0)), v_.number(uv + 2, r.at("pick_uv").item(1))};
    }
    // Optional; it gives the surface the triangles a picture draws.
    if (r.has("mesh")) read_mesh(r, &s);
    r.done(schema::find(schema::kSurfaces, kind)->members);
    return s;
  }

  // progress_ is a reference, so the caller's LoadProgress must outlive the reader; done_ counts
  // items read and total_ their number.
  Values v_;
  const LoadProgress& progress_;
  double tolerance_ = 0;
  size_t total_ = 1, done_ = 0;
};

}  // namespace

// Three stages: the text becomes a tree, the tree a Model, and finish() checks it; *model is set
// only when all pass. Without progress the stage wrappers stay empty and nothing is reported.
bool load_model_text(const std::string& text, const std::string& source, Model* model, std::string* error,
                     const LoadProgress& progress) {
  JsonTree tree;
  JsonSyntax syntax;
  std::function<void(double)> parsing, checking;
  if (progress) {
    parsing = [&](double done) { progress("reading the model file", done); };
    checking = [&](double done) { progress("checking the model", done); };
  }
  if (!tree.parse(text, &syntax, parsing)) {
    *error = json_syntax_message(text, source, syntax);
    return false;
  }
  Model m;
  try {
    m = ModelReader(tree, progress).read();
  } catch (const JsonBad& bad) {
    *error = json_bad_message(text, source, tree, bad);
    return false;
  }
  ModelFault fault;
  if (!m.finish(&fault, checking)) {
    if (fault.surface < 0) {
      *error = source + ": the model does not hold together: " + fault.text;
      return false;
    }
    // Surface 3, contour 1, position 2 give the path surfaces[3].contours[1][2], which goes to
    // json_bad_message as read errors do.
    JsonPath path = {{"surfaces"}, {"", static_cast<size_t>(fault.surface), true}};
    if (fault.contour >= 0) path.insert(path.end(), {{"contours"}, {"", static_cast<size_t>(fault.contour), true}});
    if (fault.position >= 0) path.push_back({"", static_cast<size_t>(fault.position), true});
    *error = json_bad_message(text, source, tree, {path, fault.text});
    return false;
  }
  *model = std::move(m);
  return true;
}

// The reason in why is not passed on; the message names only the path.
bool load_model_file(const std::string& path, Model* model, std::string* error,
                     const LoadProgress& progress) {
  std::string text, why;
  if (!read_text_file(path, &text, &why)) {
    *error = "cannot open the model file " + tevhost::quoted(path);
    return false;
  }
  return load_model_text(text, path, model, error, progress);
}

}  // namespace tevhost
