/*
 * Holds the model's geometry and bookkeeping: vector arithmetic, and lines, arcs, circles and
 * Catmull-Rom splines that can be evaluated, differentiated and broken into points. Model::finish
 * numbers every feature, surface and edge in one id sequence, links surfaces, contours and edges
 * both ways, rejects inconsistent input through its message, and builds one record per edge.
 * Handles given out are pointers to vector elements, turned back into indices by address
 * arithmetic, and item ids are turned back by their range. Handles, items, pick points and
 * edge_record all rely on finish having run on the current vectors.
 */
#include "model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "text_util.h"

namespace tevhost {

Vec3 operator+(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3 operator-(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 operator*(double s, const Vec3& a) { return {s * a[0], s * a[1], s * a[2]}; }
double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double length(const Vec3& a) { return std::sqrt(dot(a, a)); }
// A zero vector comes back unchanged rather than divided by zero.
Vec3 unit(const Vec3& a) {
  double l = length(a);
  return l > 0 ? (1.0 / l) * a : a;
}

namespace {

// A unit vector across the normal: X where it can be, else Y.
Vec3 reference_axis(const Vec3& n) {
  // The projection is only correct for a unit n; every caller passes unit(...).
  Vec3 x{1, 0, 0};
  Vec3 a = x - dot(x, n) * n;
  // When n runs along X the projection vanishes, so Y is used: n=(1,0,0) gives (0,1,0).
  if (length(a) < 1e-9) {
    Vec3 y{0, 1, 0};
    a = y - dot(y, n) * n;
  }
  return unit(a);
}

// A circle's curve around the unit normal n, its angles still to be set.
Curve round_curve(CurveKind kind, const Vec3& center, double radius, const Vec3& n) {
  Curve c;
  c.kind = kind;
  c.center = center;
  c.radius = radius;
  c.axis1 = reference_axis(n);
  // n × axis1 makes a right-handed frame, so angles grow counter-clockwise seen from the tip of n:
  // n=(0,0,1) gives axis1=(1,0,0), axis2=(0,1,0).
  c.axis2 = cross(n, c.axis1);
  return c;
}

// Maps any angle into [0, 2π): -π/2 becomes 3π/2.
double wrap_angle(double a) {
  a = std::fmod(a, 2 * kPi);
  if (a < 0) a += 2 * kPi;
  return a;
}

// Catmull-Rom through the points, uniform, ends continued straight.
void spline_at(const std::vector<Vec3>& p, double t, Vec3* point, Vec3* tangent) {
  // No points evaluate to the origin and one point to itself, both with a zero tangent.
  size_t n = p.size();
  if (n == 0) {
    if (point) *point = {};
    if (tangent) *tangent = {};
    return;
  }
  if (n == 1) {
    if (point) *point = p[0];
    if (tangent) *tangent = {};
    return;
  }
  // t picks a span and u the place in it; i is capped at n-2 so t=1 lands at u=1 of the last span:
  // n=4, t=1 gives s=3, i=2, u=1, which evaluates to p[3].
  double s = std::clamp(t, 0.0, 1.0) * static_cast<double>(n - 1);
  size_t i = std::min(static_cast<size_t>(s), n - 2);
  double u = s - static_cast<double>(i);
  Vec3 p1 = p[i], p2 = p[i + 1];
  // Missing neighbours at the ends are mirrored through the end point, so the first and last spans
  // continue straight.
  Vec3 p0 = i > 0 ? p[i - 1] : 2.0 * p1 - p2;
  Vec3 p3 = i + 2 < n ? p[i + 2] : 2.0 * p2 - p1;
  Vec3 c1 = -1.0 * p0 + p2;
  Vec3 c2 = 2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3;
  Vec3 c3 = -1.0 * p0 + 3.0 * p1 - 3.0 * p2 + p3;
  if (point) *point = 0.5 * (2.0 * p1 + u * c1 + (u * u) * c2 + (u * u * u) * c3);
  // The tangent is by t, not u: the span's derivative is scaled by ds/dt = n-1.
  if (tangent) *tangent = (0.5 * static_cast<double>(n - 1)) * (c1 + (2 * u) * c2 + (3 * u * u) * c3);
}

}  // namespace

Vec3 Curve::point(double t) const {
  switch (kind) {
    case CurveKind::kLine:
      // t outside [0,1] extrapolates along the line.
      return from + t * (to - from);
    case CurveKind::kArc:
    case CurveKind::kCircle: {
      double a = start_angle + t * (end_angle - start_angle);
      return center + radius * (std::cos(a) * axis1 + std::sin(a) * axis2);
    }
    case CurveKind::kSpline: {
      Vec3 p;
      spline_at(points, t, &p, nullptr);
      return p;
    }
  }
  // Reached only for a kind value outside the enumerators.
  return {};
}

Vec3 Curve::tangent(double t) const {
  switch (kind) {
    case CurveKind::kLine:
      // The derivative by t of from + t·(to-from), the same for every t.
      return to - from;
    case CurveKind::kArc:
    case CurveKind::kCircle: {
      double sweep = end_angle - start_angle;
      double a = start_angle + t * sweep;
      // By the chain rule the angle's rate is the sweep, so the tangent's length is radius times
      // sweep.
      return (radius * sweep) * (-std::sin(a) * axis1 + std::cos(a) * axis2);
    }
    case CurveKind::kSpline: {
      Vec3 d;
      spline_at(points, t, nullptr, &d);
      return d;
    }
  }
  return {};
}

std::vector<Vec3> Curve::tessellate() const {
  int segments = 1;
  switch (kind) {
    case CurveKind::kLine:
      segments = 1;
      break;
    case CurveKind::kArc:
    case CurveKind::kCircle:
      // One segment for every 15 degrees, at least two.
      segments = std::max(2, static_cast<int>(std::ceil((end_angle - start_angle) / (kPi / 12) - 1e-9)));
      break;
    case CurveKind::kSpline:
      // Six segments per span between points; with fewer than two points a single segment.
      segments = points.size() < 2 ? 1 : 6 * static_cast<int>(points.size() - 1);
      break;
  }
  std::vector<Vec3> out;
  out.reserve(segments + 1);
  for (int i = 0; i <= segments; ++i) out.push_back(point(static_cast<double>(i) / segments));
  // The ends exactly as given, without rounding from the evaluation.
  if (kind == CurveKind::kLine) out.back() = to;
  // An empty spline has no ends to pin.
  if (kind == CurveKind::kSpline && !points.empty()) out.front() = points.front(), out.back() = points.back();
  return out;
}

const char* Curve::kind_name() const {
  switch (kind) {
    case CurveKind::kLine:
      return "line";
    case CurveKind::kArc:
      return "arc";
    case CurveKind::kSpline:
      return "spline";
    case CurveKind::kCircle:
      return "circle";
  }
  return "?";
}

// On failure the message goes to *why (which must not be null), false is returned and *arc is left
// as it was. The tolerance grows with the radius above 1: radius 20 gives 2e-5.
bool make_arc(const Vec3& center, const Vec3& from, const Vec3& to, const Vec3& normal, Curve* arc,
              std::string* why) {
  if (length(normal) < 1e-12) return *why = "the normal has no length", false;
  Vec3 n = unit(normal);
  Vec3 r1 = from - center, r2 = to - center;
  double radius = length(r1);
  double tolerance = 1e-6 * std::max(1.0, radius);
  if (radius < 1e-9) return *why = "the start point is the centre", false;
  if (std::fabs(length(r2) - radius) > tolerance)
    return *why = "the start and end points are at different distances from the centre (" + num(radius) +
                  " and " + num(length(r2)) + ")",
           false;
  if (std::fabs(dot(r1, n)) > tolerance || std::fabs(dot(r2, n)) > tolerance)
    return *why = "the points do not lie in the plane through the centre across the normal", false;
  if (length(r2 - r1) < tolerance)
    return *why = "the start and end points are the same (use a circle)", false;
  Curve c = round_curve(CurveKind::kArc, center, radius, n);
  // The start angle is measured in the frame round_curve built around n.
  c.start_angle = wrap_angle(std::atan2(dot(r1, c.axis2), dot(r1, c.axis1)));
  double end = std::atan2(dot(r2, c.axis2), dot(r2, c.axis1));
  // The sweep runs counter-clockwise about n from start to end, in [0, 2π). Centre (80,20), from
  // (80,0), to (100,20), n=+Z: start 3π/2, end 0, sweep π/2, end_angle 2π.
  double sweep = wrap_angle(end - c.start_angle);
  // A sweep that vanishes is taken as a full turn.
  if (sweep < 1e-12) sweep = 2 * kPi;
  c.end_angle = c.start_angle + sweep;
  *arc = c;
  return true;
}

bool make_circle(const Vec3& center, double radius, const Vec3& normal, Curve* circle, std::string* why) {
  if (length(normal) < 1e-12) return *why = "the normal has no length", false;
  // Written negated so that a NaN radius is rejected too.
  if (!(radius > 0)) return *why = "the radius must be above 0", false;
  Curve c = round_curve(CurveKind::kCircle, center, radius, unit(normal));
  c.start_angle = 0;
  c.end_angle = 2 * kPi;
  *circle = c;
  return true;
}

// Codes other than these five give the generic name.
const char* feature_type_name(int type) {
  switch (type) {
    case TEV_FEAT_HOLE:
      return "hole";
    case 913:
      return "round";
    case 916:
      return "cut";
    case 917:
      return "protrusion";
    case 923:
      return "chamfer";
    default:
      return "feature";
  }
}

bool Model::finish(std::string* why) {
  const int nf = static_cast<int>(features.size());
  const int ns = static_cast<int>(surfaces.size());
  const int ne = static_cast<int>(edges.size());
  // Ids form one sequence: features 1..nf, then surfaces, then edges, so nf=4 and ns=10 give S1
  // the id 5 and E1 the id 15. Derived links are cleared so that finish can run again on the same
  // model.
  for (int i = 0; i < nf; ++i) {
    features[i].name = "F" + std::to_string(i + 1);
    features[i].id = i + 1;
    features[i].surfaces.clear();
    features[i].edges.clear();
  }
  for (int i = 0; i < ns; ++i) {
    surfaces[i].name = "S" + std::to_string(i + 1);
    surfaces[i].id = nf + i + 1;
  }
  for (int i = 0; i < ne; ++i) {
    edges[i].name = "E" + std::to_string(i + 1);
    edges[i].id = nf + ns + i + 1;
    // -1 marks a free side, filled in by the contour walk below.
    edges[i].surfaces = {-1, -1};
    edges[i].contours = {-1, -1};
    edges[i].feature = -1;
  }
  for (int i = 0; i < ns; ++i) {
    Surface& s = surfaces[i];
    if (s.feature < 0 || s.feature >= nf) return *why = s.name + " names no feature of the model", false;
    features[s.feature].surfaces.push_back(i);
    if (s.kind == SurfaceKind::kExtrusion && (s.profile < 0 || s.profile >= ne))
      return *why = s.name + " is an extrusion of no edge of the model", false;
    for (size_t c = 0; c < s.contours.size(); ++c) {
      int ci = s.contours[c];
      if (ci < 0 || ci >= static_cast<int>(contours.size()))
        return *why = s.name + " names a contour the model lacks", false;
      Contour& contour = contours[ci];
      // A contour may belong to one surface only.
      if (contour.surface != -1 && contour.surface != i)
        return *why = "a contour of " + s.name + " also bounds " + surfaces[contour.surface].name, false;
      contour.surface = i;
      contour.name = s.name + "/C" + std::to_string(c + 1);
      if (contour.edges.empty()) return *why = contour.name + " has no edges", false;
      for (int e : contour.edges) {
        if (e < 0 || e >= ne) return *why = contour.name + " names an edge the model lacks", false;
        Edge& edge = edges[e];
        // An edge takes the first free of its two sides; a seam listed twice in one contour fills
        // both with the same surface, and any third use fails.
        int side = edge.surfaces[0] == -1 ? 0 : edge.surfaces[1] == -1 ? 1 : -1;
        if (side < 0)
          return *why = edge.name + " bounds more than two surfaces (" + surfaces[edge.surfaces[0]].name +
                        ", " + surfaces[edge.surfaces[1]].name + ", " + s.name + ")",
                 false;
        edge.surfaces[side] = i;
        edge.contours[side] = ci;
      }
    }
  }
  // Every contour must have been claimed by a surface.
  for (size_t c = 0; c < contours.size(); ++c)
    if (contours[c].surface == -1)
      return *why = "contour " + std::to_string(c + 1) + " bounds no surface", false;
  for (int i = 0; i < ne; ++i) {
    Edge& edge = edges[i];
    // The edge goes to the higher-numbered feature of its surfaces: between feature 0 and feature
    // 2 it belongs to 2. An edge in no contour keeps -1 and joins no feature.
    for (int s : edge.surfaces)
      if (s != -1) edge.feature = std::max(edge.feature, surfaces[s].feature);
    if (edge.feature != -1) features[edge.feature].edges.push_back(i);
  }
  for (Surface& s : surfaces) {
    // Only non-extrusions get a unit normal and axes; an extrusion needs a nonzero direction
    // instead.
    if (s.kind != SurfaceKind::kExtrusion) {
      if (length(s.normal) < 1e-12) return *why = s.name + " has a normal without length", false;
      s.normal = unit(s.normal);
      s.axis1 = reference_axis(s.normal);
      s.axis2 = cross(s.normal, s.axis1);
    } else if (length(s.direction) < 1e-12) {
      return *why = s.name + " is extruded along a direction without length", false;
    }
    if (s.kind == SurfaceKind::kCylinder && !(s.radius > 0))
      return *why = s.name + " is a cylinder without a radius above 0", false;
    // Must come after the axes are set, as default_pick_uv measures along them.
    if (!s.has_pick_uv) s.pick_uv = default_pick_uv(s);
  }
  // Rebuilding frees the records that pointers from earlier edge_record calls lead to.
  records_.clear();
  for (int i = 0; i < ne; ++i) records_.push_back(std::make_unique<EdgeRecord>());
  return true;
}

// Averages the points the outer contour's edges break into (shared ends count twice). On a plane u
// and v are distances along the axes from the origin; on a cylinder u is the angle in [0, 2π) and
// v the height along the normal. Extrusions, and contours giving no points, get (0.5, 0.5).
std::array<double, 2> Model::default_pick_uv(const Surface& s) const {
  // The middle of the outer contour's points, in the surface's parameters.
  Vec3 sum{};
  int count = 0;
  if (!s.contours.empty())
    for (int e : contours[s.contours.front()].edges)
      for (const Vec3& p : edges[e].curve.tessellate()) sum = sum + p, ++count;
  if (s.kind == SurfaceKind::kExtrusion || count == 0) return {0.5, 0.5};
  Vec3 d = (1.0 / count) * sum - s.origin;
  double u = dot(d, s.axis1), v = dot(d, s.axis2);
  if (s.kind == SurfaceKind::kCylinder) {
    // A centre on the axis has no angle, so 0 is used.
    u = (std::fabs(u) < 1e-9 && std::fabs(v) < 1e-9) ? 0 : wrap_angle(std::atan2(v, u));
    v = dot(d, s.normal);
  }
  return {u, v};
}

// Turns an element pointer back into its index: null, empty vectors, addresses before the first
// element, addresses between elements and addresses past the end give -1. A handle only matches
// while its vector has not been reallocated.
template <typename H>
int Model::index_of(H handle, const void* first, size_t count, size_t size) const {
  auto p = reinterpret_cast<std::uintptr_t>(handle);
  auto base = reinterpret_cast<std::uintptr_t>(first);
  if (handle == nullptr || count == 0 || p < base) return -1;
  std::uintptr_t offset = p - base;
  if (offset % size != 0 || offset / size >= count) return -1;
  return static_cast<int>(offset / size);
}

TevSurface Model::surface_handle(int index) const {
  // .at throws std::out_of_range for a bad index; the const is cast away because the handle type
  // is non-const.
  return reinterpret_cast<TevSurface>(const_cast<Surface*>(&surfaces.at(index)));
}
TevEdge Model::edge_handle(int index) const {
  return reinterpret_cast<TevEdge>(const_cast<Edge*>(&edges.at(index)));
}
TevContour Model::contour_handle(int index) const {
  return reinterpret_cast<TevContour>(const_cast<Contour*>(&contours.at(index)));
}
int Model::surface_index(TevSurface h) const {
  return index_of(h, surfaces.data(), surfaces.size(), sizeof(Surface));
}
int Model::edge_index(TevEdge h) const { return index_of(h, edges.data(), edges.size(), sizeof(Edge)); }
int Model::contour_index(TevContour h) const {
  return index_of(h, contours.data(), contours.size(), sizeof(Contour));
}

// The owner is always this model's handle; kNone leaves type and id at 0.
TevModelitem Model::item(ItemKind kind, int index) const {
  TevModelitem item{0, 0, handle()};
  switch (kind) {
    case ItemKind::kFeature:
      item.type = TEV_ITEM_FEATURE;
      item.id = features.at(index).id;
      break;
    case ItemKind::kSurface:
      item.type = TEV_ITEM_SURFACE;
      item.id = surfaces.at(index).id;
      break;
    case ItemKind::kEdge:
      item.type = TEV_ITEM_EDGE;
      item.id = edges.at(index).id;
      break;
    case ItemKind::kNone:
      break;
  }
  return item;
}

// The inverse of item: the id's range tells the kind, so with nf=4 and ns=10 edge id 15 is edge 0.
// An item of another model, or an id out of range, gives an empty ref.
Model::ItemRef Model::item_of(const TevModelitem& item) const {
  if (item.owner != handle()) return {};
  const int nf = static_cast<int>(features.size());
  const int ns = static_cast<int>(surfaces.size());
  const int ne = static_cast<int>(edges.size());
  int id = item.id;
  switch (item.type) {
    case TEV_ITEM_FEATURE:
      if (id >= 1 && id <= nf) return {ItemKind::kFeature, id - 1};
      break;
    case TEV_ITEM_SURFACE:
      if (id > nf && id <= nf + ns) return {ItemKind::kSurface, id - nf - 1};
      break;
    case TEV_ITEM_EDGE:
      if (id > nf + ns && id <= nf + ns + ne) return {ItemKind::kEdge, id - nf - ns - 1};
      break;
    default:
      break;
  }
  return {};
}

const std::string& Model::item_name(ItemRef ref) const {
  // Static so that a reference can be returned for kNone.
  static const std::string none = "?";
  switch (ref.kind) {
    case ItemKind::kFeature:
      return features.at(ref.index).name;
    case ItemKind::kSurface:
      return surfaces.at(ref.index).name;
    case ItemKind::kEdge:
      return edges.at(ref.index).name;
    case ItemKind::kNone:
      break;
  }
  return none;
}

std::string Model::item_text(ItemRef ref) const {
  std::string label;
  switch (ref.kind) {
    case ItemKind::kFeature:
      label = features.at(ref.index).label;
      break;
    case ItemKind::kSurface:
      label = surfaces.at(ref.index).label;
      break;
    case ItemKind::kEdge:
      label = edges.at(ref.index).label;
      break;
    case ItemKind::kNone:
      break;
  }
  const std::string& name = item_name(ref);
  // The name alone, or with the label, as "S3 (front side)".
  return label.empty() ? name : name + " (" + label + ")";
}

// On a plane and cylinder u and v follow pick_uv's meaning; on an extrusion u is the profile
// curve's own parameter in [0,1] and v a multiple of the direction. Fields a kind leaves unset,
// such as duu of a plane, stay zero.
Surface::Eval Model::evaluate(const Surface& s, double u, double v) const {
  Surface::Eval e{};
  switch (s.kind) {
    case SurfaceKind::kPlane:
      e.xyz = s.origin + u * s.axis1 + v * s.axis2;
      e.du = s.axis1;
      e.dv = s.axis2;
      e.normal = unit(s.normal);
      break;
    case SurfaceKind::kCylinder: {
      Vec3 radial = std::cos(u) * s.axis1 + std::sin(u) * s.axis2;
      e.xyz = s.origin + s.radius * radial + v * s.normal;
      e.du = s.radius * (-std::sin(u) * s.axis1 + std::cos(u) * s.axis2);
      e.dv = s.normal;
      e.duu = -s.radius * radial;
      // inward turns the normal towards the axis.
      e.normal = s.inward ? -1.0 * radial : radial;
      break;
    }
    case SurfaceKind::kExtrusion: {
      const Curve& curve = edges.at(s.profile).curve;
      e.xyz = curve.point(u) + v * s.direction;
      e.du = curve.tangent(u);
      e.dv = s.direction;
      const double h = 1e-4;
      // A central difference of the tangent, one-sided at the ends: u=0 uses 0 and 1e-4.
      double a = std::max(0.0, u - h), b = std::min(1.0, u + h);
      if (b > a) e.duu = (1.0 / (b - a)) * (curve.tangent(b) - curve.tangent(a));
      e.normal = unit(cross(e.du, e.dv));
      if (s.flip) e.normal = -1.0 * e.normal;
      break;
    }
  }
  return e;
}

// Each call overwrites the edge's one record and returns a pointer into it, valid until finish
// runs again.
TevGeomitemdata* Model::edge_record(int index) const {
  EdgeRecord& r = *records_.at(index);
  const Curve& c = edges.at(index).curve;
  // Zeroed first so no values from another curve kind stay in the union.
  std::memset(&r.curve, 0, sizeof r.curve);
  r.curve.head.type = static_cast<int>(c.kind);
  switch (c.kind) {
    case CurveKind::kLine:
      std::copy(c.from.begin(), c.from.end(), r.curve.line.end1);
      std::copy(c.to.begin(), c.to.end(), r.curve.line.end2);
      break;
    case CurveKind::kArc:
    case CurveKind::kCircle:
      std::copy(c.axis1.begin(), c.axis1.end(), r.curve.arc.vector1);
      std::copy(c.axis2.begin(), c.axis2.end(), r.curve.arc.vector2);
      std::copy(c.center.begin(), c.center.end(), r.curve.arc.origin);
      r.curve.arc.start_angle = c.start_angle;
      r.curve.arc.end_angle = c.end_angle;
      r.curve.arc.radius = c.radius;
      break;
    case CurveKind::kSpline:
      break;  // the type word only
  }
  r.data.type = static_cast<int>(c.kind);
  r.data.curve = &r.curve;
  return &r.data;
}

// Text such as "arc r=20, top round, between S1 (top face) and S4".
std::string Model::describe_edge(int index) const {
  const Edge& e = edges.at(index);
  std::string text = e.curve.kind_name();
  if (e.curve.kind == CurveKind::kArc || e.curve.kind == CurveKind::kCircle)
    text += " r=" + num(e.curve.radius);
  if (e.curve.kind == CurveKind::kSpline)
    text += " through " + std::to_string(e.curve.points.size()) + " points";
  if (!e.label.empty()) text += ", " + e.label;
  std::string sides;
  for (int s : e.surfaces)
    if (s != -1) sides += (sides.empty() ? "" : " and ") + item_text({ItemKind::kSurface, s});
  if (!sides.empty()) text += ", between " + sides;
  return text;
}

std::string Model::describe_surface(int index) const {
  const Surface& s = surfaces.at(index);
  static const char* const kinds[] = {"plane", "cylinder", "extrusion"};
  // The name is picked by the kind's enum value.
  std::string text = kinds[static_cast<int>(s.kind)];
  if (!s.label.empty()) text += ", " + s.label;
  text += ", of " + item_text({ItemKind::kFeature, s.feature});
  text += ", " + std::to_string(s.contours.size()) + (s.contours.size() == 1 ? " contour" : " contours");
  return text;
}

std::string Model::describe_feature(int index) const {
  const Feature& f = features.at(index);
  // Text such as "round (type 913), round, 1 surface".
  std::string text = std::string(feature_type_name(f.type)) + " (type " + std::to_string(f.type) + ")";
  if (!f.label.empty()) text += ", " + f.label;
  text += ", " + std::to_string(f.surfaces.size()) + (f.surfaces.size() == 1 ? " surface" : " surfaces");
  return text;
}

}  // namespace tevhost
