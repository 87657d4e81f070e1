/*
 * Validates and links a model, maps between items and the handles and ids given out for them,
 * evaluates surfaces and describes items in text. finish runs the steps in order: link names every
 * item and fills the back references, settle_frame checks each surface and builds its frame, a
 * default tolerance is set, contours are checked, and missing pick points are filled. Handles are
 * element addresses inside the model's vectors, and index_of turns them back into indices. Item
 * ids number features, then surfaces, then edges in one run, and item_of inverts that numbering.
 */
#include "model/model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/text_util.h"

namespace tevhost {

// Gives the word describe_feature prints before a feature's numeric type; any type not listed
// reads "feature".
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

namespace {

// The fault at a place of the model: "S3 names no feature", or one about
// the contour at its place.
bool fault_at(ModelFault* fault, std::string text, int surface = -1, int contour = -1, int position = -1) {
  *fault = ModelFault{std::move(text), surface, contour, position};
  // Always false, so a failing check can write `return fault_at(...)` in one line; places not
  // given stay -1.
  return false;
}

}  // namespace

// The first failing step returns false at once, leaving its fault filled and later steps undone.
// link runs first because settle_frame's fault texts use the names it gives. settle_frame builds
// the unit frames that default_pick_uv later uses through parameters_of.
bool Model::finish(ModelFault* fault, const std::function<void(double)>& progress) {
  if (!link(fault)) return false;
  for (Surface& s : surfaces)
    if (!settle_frame(&s, fault)) return false;
  // Replaces a tolerance of 0, below 0 or NaN; `!(x > 0)` is true for NaN as well.
  if (!(tolerance > 0)) {
    // 1e-6 of the model's size: the diagonal of the box around its edges.
    Vec3 low{1e300, 1e300, 1e300}, high{-1e300, -1e300, -1e300};
    // Five samples per edge give an approximate box, not the exact one model_outline finds.
    for (const Edge& e : edges)
      for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        Vec3 p = e.curve.point(t);
        for (int k = 0; k < 3; ++k) low[k] = std::min(low[k], p[k]), high[k] = std::max(high[k], p[k]);
      }
    // Edges filling a 3 by 4 by 0 box give a diagonal of 5 and a tolerance of 5e-6. With no edges,
    // or a model under 1e-3 across, the 1e-9 floor holds.
    tolerance = std::max(1e-9, edges.empty() ? 0.0 : 1e-6 * length(high - low));
  }
  if (!check_contours(fault, progress)) return false;
  // Only surfaces whose pick point was not given get one, and only after the contours are checked.
  for (Surface& s : surfaces)
    if (!s.has_pick_uv) s.pick_uv = default_pick_uv(s);
  return true;
}

// Extrusions and B-splines get only checks of their own and keep their fields. Every other kind
// gets a unit normal, an axis1 made perpendicular to it (or reference_axis when none is given),
// and axis2 = normal × axis1, which completes a right-handed frame. Its radii or angle are then
// checked.
bool Model::settle_frame(Surface* surface, ModelFault* fault) const {
  Surface& s = *surface;
  switch (s.kind) {
    case SurfaceKind::kExtrusion:
      if (length(s.direction) < 1e-12)
        return fault_at(fault, s.name + " is extruded along a direction without length");
      return true;
    case SurfaceKind::kBspline: {
      const BsplineNet& n = s.net;
      // An empty text from bspline_problem means the knots fit; only the first problem found is
      // reported.
      std::string why = bspline_problem(n.degree_u, static_cast<size_t>(n.nu), n.knots_u);
      if (why.empty()) why = bspline_problem(n.degree_v, static_cast<size_t>(n.nv), n.knots_v);
      if (why.empty() && n.poles.size() != static_cast<size_t>(n.nu) * static_cast<size_t>(n.nv))
        why = "its poles are not " + std::to_string(n.nu) + " rows of " + std::to_string(n.nv);
      // No weights at all passes; otherwise there must be exactly one per pole.
      if (why.empty() && !n.weights.empty() && n.weights.size() != n.poles.size())
        why = "it has not one weight per pole";
      if (!why.empty()) return fault_at(fault, s.name + " is not a B-spline: " + why);
      return true;
    }
    case SurfaceKind::kPlane:
    case SurfaceKind::kCylinder:
    case SurfaceKind::kCone:
    case SurfaceKind::kSphere:
    case SurfaceKind::kTorus:
      break;
  }
  if (length(s.normal) < 1e-12) return fault_at(fault, s.name + " has a normal without length");
  s.normal = unit(s.normal);
  if (s.has_x_axis) {
    // Removes the x axis's part along the normal: axis1 (1, 0, 1) with normal (0, 0, 1) leaves (1,
    // 0, 0).
    const Vec3 x = s.axis1 - dot(s.axis1, s.normal) * s.normal;
    if (length(x) < 1e-9) return fault_at(fault, s.name + " has an x axis along its normal or axis");
    s.axis1 = unit(x);
  } else {
    s.axis1 = reference_axis(s.normal);
  }
  s.axis2 = cross(s.normal, s.axis1);
  switch (s.kind) {
    case SurfaceKind::kCylinder:
      if (!(s.radius > 0)) return fault_at(fault, s.name + " is a cylinder without a radius above 0");
      break;
    case SurfaceKind::kCone:
      if (!(s.radius >= 0)) return fault_at(fault, s.name + " is a cone with a radius below 0");
      // A NaN half angle fails the first test. Near ±pi/2 the tan used by evaluate and
      // parameters_of grows without bound.
      if (!(std::fabs(s.half_angle) < kPi / 2) || s.half_angle == 0)
        return fault_at(fault, s.name + " is a cone whose half angle is 0 or not within -pi/2 and pi/2");
      break;
    case SurfaceKind::kSphere:
      if (!(s.radius > 0)) return fault_at(fault, s.name + " is a sphere without a radius above 0");
      break;
    case SurfaceKind::kTorus:
      if (!(s.radius > 0) || !(s.minor_radius > 0))
        return fault_at(fault, s.name + " is a torus without radii above 0");
      break;
    default:
      break;
  }
  return true;
}

// Clears the links from features and edges, then rebuilds them from what surfaces and contours
// name. Ids run features 1..nf, then surfaces, then edges: with 2 features and 3 surfaces, S1 gets
// id 3 and E1 gets id 6.
bool Model::link(ModelFault* fault) {
  const int nf = static_cast<int>(features.size());
  const int ns = static_cast<int>(surfaces.size());
  const int ne = static_cast<int>(edges.size());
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
    edges[i].surfaces = {-1, -1};
    edges[i].contours = {-1, -1};
    edges[i].feature = -1;
  }
  for (int i = 0; i < ns; ++i) {
    Surface& s = surfaces[i];
    // Any surface, contour or edge index out of range is a fault, so later code can index without
    // checks.
    if (s.feature < 0 || s.feature >= nf) return fault_at(fault, s.name + " names no feature of the model");
    features[s.feature].surfaces.push_back(i);
    if (s.kind == SurfaceKind::kExtrusion && (s.profile < 0 || s.profile >= ne))
      return fault_at(fault, s.name + " is an extrusion of no edge of the model");
    for (size_t c = 0; c < s.contours.size(); ++c) {
      int ci = s.contours[c];
      if (ci < 0 || ci >= static_cast<int>(contours.size()))
        return fault_at(fault, s.name + " names a contour the model lacks");
      Contour& contour = contours[ci];
      // A contour belongs to one surface only; the surface that lists it first claims it.
      if (contour.surface != -1 && contour.surface != i)
        return fault_at(fault, "a contour of " + s.name + " also bounds " + surfaces[contour.surface].name);
      contour.surface = i;
      contour.name = s.name + "/C" + std::to_string(c + 1);
      if (contour.edges.empty()) return fault_at(fault, contour.name + " has no edges");
      for (int e : contour.edges) {
        if (e < 0 || e >= ne) return fault_at(fault, contour.name + " names an edge the model lacks");
        Edge& edge = edges[e];
        // An edge twice in one contour (the seam of a closed surface) has
        // that surface on both sides.
        int side = edge.surfaces[0] == -1 ? 0 : edge.surfaces[1] == -1 ? 1 : -1;
        // Both sides are already taken, so a third surface is a fault.
        if (side < 0)
          return fault_at(fault, edge.name + " bounds more than two surfaces (" +
                                     surfaces[edge.surfaces[0]].name + ", " +
                                     surfaces[edge.surfaces[1]].name + ", " + s.name + ")");
        edge.surfaces[side] = i;
        edge.contours[side] = ci;
      }
    }
  }
  for (size_t c = 0; c < contours.size(); ++c)
    if (contours[c].surface == -1)
      return fault_at(fault, "contour " + std::to_string(c + 1) + " bounds no surface");
  // An edge between faces of two features goes to the feature with the larger index. An edge with
  // no surface joins no feature.
  for (int i = 0; i < ne; ++i) {
    Edge& edge = edges[i];
    for (int s : edge.surfaces)
      if (s != -1) edge.feature = std::max(edge.feature, surfaces[s].feature);
    if (edge.feature != -1) features[edge.feature].edges.push_back(i);
  }
  return true;
}

std::array<double, 2> Model::default_pick_uv(const Surface& s) const {
  // The middle of the outer contour's points, in the surface's parameters.
  Vec3 sum{};
  int count = 0;
  // The first contour listed is taken as the outer one. The mean of its tessellated points may lie
  // off the surface; parameters_of reads its parameters from the surface's frame.
  if (!s.contours.empty())
    for (int e : contours[s.contours.front()].edges)
      for (const Vec3& p : edges[e].curve.tessellate()) sum = sum + p, ++count;
  // Extrusions, and surfaces whose first contour gives no points, fall back to (0.5, 0.5).
  if (s.kind == SurfaceKind::kExtrusion || count == 0) return {0.5, 0.5};
  if (s.kind == SurfaceKind::kBspline) {
    // The middle of the parameter ranges.
    const BsplineNet& n = s.net;
    return {(bspline_start(n.degree_u, n.knots_u) + bspline_end(n.degree_u, n.nu, n.knots_u)) / 2,
            (bspline_start(n.degree_v, n.knots_v) + bspline_end(n.degree_v, n.nv, n.knots_v)) / 2};
  }
  return parameters_of(s, (1.0 / count) * sum);
}

// Reads p's coordinates x, y, h in the surface's frame and returns parameters in the form evaluate
// takes. On a sphere about the origin with normal +z, the point (0, 0, 2) gives r = 2 and v =
// asin(1) = pi/2. Its u is 0 because it lies on the axis.
std::array<double, 2> parameters_of(const Surface& s, const Vec3& p) {
  const Vec3 d = p - s.origin;
  const double x = dot(d, s.axis1), y = dot(d, s.axis2), h = dot(d, s.normal);
  // The angle about the axis; 0 on the axis itself.
  auto angle = [](double a, double b) {
    return std::fabs(a) < 1e-9 && std::fabs(b) < 1e-9 ? 0.0 : wrap_angle(std::atan2(b, a));
  };
  switch (s.kind) {
    case SurfaceKind::kPlane:
      return {x, y};
    case SurfaceKind::kCylinder:
      return {angle(x, y), h};
    case SurfaceKind::kCone: {
      // Past the apex the point lies opposite its angle.
      const bool past_apex = s.radius + h * std::tan(s.half_angle) < 0;
      return {past_apex ? angle(-x, -y) : angle(x, y), h};
    }
    case SurfaceKind::kSphere: {
      const double r = length(d);
      return {angle(x, y), r > 0 ? std::asin(std::clamp(h / r, -1.0, 1.0)) : 0.0};
    }
    case SurfaceKind::kTorus: {
      const double u = angle(x, y);
      // The signed distance from the core circle, outward along the radial direction at angle u.
      const double across = x * std::cos(u) + y * std::sin(u) - s.radius;
      return {u, std::fabs(across) < 1e-12 && std::fabs(h) < 1e-12 ? 0.0 : std::atan2(h, across)};
    }
    case SurfaceKind::kExtrusion:
    case SurfaceKind::kBspline:
      break;
  }
  // No inverse is computed for extrusions and B-splines; they get the middle guess.
  return {0.5, 0.5};
}

namespace {

// The index of the element a handle points at in a list, or -1.
int index_of(const void* handle, const void* first, size_t count, size_t size) {
  // A handle maps back only if it falls exactly on an element's start: with elements 40 bytes long
  // and the vector at 1000, the address 1080 gives 2 and 1090 gives -1.
  auto p = reinterpret_cast<std::uintptr_t>(handle);
  auto base = reinterpret_cast<std::uintptr_t>(first);
  if (handle == nullptr || count == 0 || p < base) return -1;
  std::uintptr_t offset = p - base;
  if (offset % size != 0 || offset / size >= count) return -1;
  return static_cast<int>(offset / size);
}

}  // namespace

TevSurface Model::surface_handle(int index) const {
  // The handle is the element's address, so it maps back only while the vector keeps its storage.
  // at() throws for an index out of range.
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

TevModelitem Model::item(ItemKind kind, int index) const {
  // The item's owner is this model's handle, which item_of checks before reading the id.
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

// With 2 features and 3 surfaces, surface id 4 gives index 1 and edge id 6 gives index 0. Another
// model's item, or an id outside every range, gives an empty ItemRef.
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

std::string Model::item_name(ItemRef ref) const {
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
  return "?";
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
  std::string name = item_name(ref);
  // A surface with a label reads like "S2 (label)", the label passed through escaped.
  return label.empty() ? name : name + " (" + escaped(label) + ")";
}

Surface::Eval Model::evaluate(const Surface& s, double u, double v) const {
  // Any derivative a kind does not set stays zero. inward flips the normals of the analytic kinds;
  // flip flips those of extrusions and B-splines.
  Surface::Eval e{};
  // The unit vector about the axis at angle u, and its derivative.
  const Vec3 radial = std::cos(u) * s.axis1 + std::sin(u) * s.axis2;
  const Vec3 across = -std::sin(u) * s.axis1 + std::cos(u) * s.axis2;
  const double out = s.inward ? -1.0 : 1.0;
  switch (s.kind) {
    case SurfaceKind::kPlane:
      e.xyz = s.origin + u * s.axis1 + v * s.axis2;
      e.du = s.axis1;
      e.dv = s.axis2;
      e.normal = unit(s.normal);
      break;
    case SurfaceKind::kCylinder: {
      e.xyz = s.origin + s.radius * radial + v * s.normal;
      e.du = s.radius * across;
      e.dv = s.normal;
      e.duu = -s.radius * radial;
      e.normal = out * radial;
      break;
    }
    case SurfaceKind::kCone: {
      const double t = std::tan(s.half_angle);
      const double r = s.radius + v * t;
      e.xyz = s.origin + v * s.normal + r * radial;
      e.du = r * across;
      e.dv = s.normal + t * radial;
      e.duu = -r * radial;
      e.duv = t * across;
      // Away from the axis where the point actually lies: past the apex
      // that is opposite the angle u.
      e.normal = (out * (r < 0 ? -1.0 : 1.0)) * unit(radial - t * s.normal);
      break;
    }
    case SurfaceKind::kSphere: {
      const Vec3 n = std::cos(v) * radial + std::sin(v) * s.normal;
      e.xyz = s.origin + s.radius * n;
      e.du = (s.radius * std::cos(v)) * across;
      e.dv = s.radius * (-std::sin(v) * radial + std::cos(v) * s.normal);
      e.duu = (-s.radius * std::cos(v)) * radial;
      e.duv = (-s.radius * std::sin(v)) * across;
      e.dvv = -s.radius * n;
      e.normal = out * n;
      break;
    }
    case SurfaceKind::kTorus: {
      // Around the core point at angle u, wherever the tube lies.
      const Vec3 n = std::cos(v) * radial + std::sin(v) * s.normal;
      // The distance from the axis at tube angle v: the core radius plus the tube's reach along
      // radial.
      const double r = s.radius + s.minor_radius * std::cos(v);
      e.xyz = s.origin + r * radial + (s.minor_radius * std::sin(v)) * s.normal;
      e.du = r * across;
      e.dv = s.minor_radius * (-std::sin(v) * radial + std::cos(v) * s.normal);
      e.duu = -r * radial;
      e.duv = (-s.minor_radius * std::sin(v)) * across;
      e.dvv = -s.minor_radius * n;
      e.normal = out * n;
      break;
    }
    case SurfaceKind::kExtrusion: {
      const Curve& curve = edges.at(s.profile).curve;
      e.xyz = curve.point(u) + v * s.direction;
      e.du = curve.tangent(u);
      e.dv = s.direction;
      const double h = 1e-4;
      // duu is a difference of tangents over a step cut off at the ends: at u = 0 it uses [0,
      // 1e-4], one-sided.
      double a = std::max(0.0, u - h), b = std::min(1.0, u + h);
      if (b > a) e.duu = (1.0 / (b - a)) * (curve.tangent(b) - curve.tangent(a));
      e.normal = unit(cross(e.du, e.dv));
      if (s.flip) e.normal = -1.0 * e.normal;
      break;
    }
    case SurfaceKind::kBspline: {
      const BsplineSurfacePoint p = bspline_surface_at(s.net, u, v);
      e.xyz = p.s;
      e.du = p.su;
      e.dv = p.sv;
      e.duu = p.suu;
      e.duv = p.suv;
      e.dvv = p.svv;
      e.normal = bspline_normal(s.net, u, v, p);
      if (s.flip) e.normal = -1.0 * e.normal;
      break;
    }
  }
  return e;
}

std::string Model::describe_edge(int index) const {
  const Edge& e = edges.at(index);
  // Gives text like "arc r=2, between S1 and S3", adding kind details, the escaped label, and the
  // surfaces it bounds.
  std::string text = e.curve.kind_name();
  if (e.curve.kind == CurveKind::kArc || e.curve.kind == CurveKind::kCircle)
    text += " r=" + num(e.curve.radius);
  if (e.curve.kind == CurveKind::kEllipse)
    text += " " + num(e.curve.radius) + " x " + num(e.curve.minor_radius);
  if (e.curve.kind == CurveKind::kSpline)
    text += " through " + std::to_string(e.curve.points.size()) + " points";
  if (e.curve.kind == CurveKind::kBspline)
    text += " of degree " + std::to_string(e.curve.degree) + ", " + std::to_string(e.curve.poles.size()) +
            " poles";
  if (!e.label.empty()) text += ", " + escaped(e.label);
  std::string sides;
  for (int s : e.surfaces)
    if (s != -1) sides += (sides.empty() ? "" : " and ") + item_text({ItemKind::kSurface, s});
  if (!sides.empty()) text += ", between " + sides;
  return text;
}

std::string Model::describe_surface(int index) const {
  const Surface& s = surfaces.at(index);
  std::string text = s.kind_name();
  if (!s.label.empty()) text += ", " + escaped(s.label);
  // s.feature is a valid index once link has passed.
  text += ", of " + item_text({ItemKind::kFeature, s.feature});
  text += ", " + std::to_string(s.contours.size()) + (s.contours.size() == 1 ? " contour" : " contours");
  return text;
}

std::string Model::describe_feature(int index) const {
  const Feature& f = features.at(index);
  std::string text = std::string(feature_type_name(f.type)) + " (type " + std::to_string(f.type) + ")";
  if (!f.label.empty()) text += ", " + escaped(f.label);
  text += ", " + std::to_string(f.surfaces.size()) + (f.surfaces.size() == 1 ? " surface" : " surfaces");
  return text;
}

}  // namespace tevhost
