#include "api/records.h"

#include <algorithm>
#include <cstring>

namespace tevhost {

namespace {

void put(double* to, const Vec3& v) { std::copy(v.begin(), v.end(), to); }

// The record's own copy of a list of points, as the record's array.
TevPoint3d* points_of(std::vector<Vec3>* copy, const std::vector<Vec3>& points) {
  *copy = points;
  return reinterpret_cast<TevPoint3d*>(copy->data());
}
// The record's own copy of a list of numbers; null for an empty one.
double* numbers_of(std::vector<double>* copy, const std::vector<double>& numbers) {
  *copy = numbers;
  return copy->empty() ? nullptr : copy->data();
}

// The surface's frame: its origin (a sphere's or torus's centre), X, Y
// and its normal or axis.
void put_frame(TevSurfaceframe* frame, const Surface& s) {
  put(frame->origin, s.origin);
  put(frame->x_axis, s.axis1);
  put(frame->y_axis, s.axis2);
  put(frame->z_axis, s.normal);
}

}  // namespace

struct Records::EdgeRecord {
  TevGeomitemdata data;
  TevCurvedata curve;
  // A spline's arrays, or a B-spline's (knots, weights and poles).
  std::vector<double> params, knots, weights;
  std::vector<Vec3> points, tangents;
};

struct Records::SurfaceRecord {
  TevGeomitemdata data;
  TevSurfacedata surface;
  // A B-spline surface's arrays.
  std::vector<Vec3> poles;
  std::vector<double> knots_u, knots_v, weights;
};

Records::Records() = default;
Records::~Records() = default;

void Records::reset(const Model& model) {
  edges_.clear();
  surfaces_.clear();
  for (size_t i = 0; i < model.edges.size(); ++i) edges_.push_back(std::make_unique<EdgeRecord>());
  for (size_t i = 0; i < model.surfaces.size(); ++i) surfaces_.push_back(std::make_unique<SurfaceRecord>());
}

TevGeomitemdata* Records::edge(const Model& model, int index) {
  EdgeRecord& r = *edges_.at(index);
  const Curve& c = model.edges.at(index).curve;
  std::memset(&r.curve, 0, sizeof r.curve);
  r.curve.head.type = static_cast<int>(c.kind);
  switch (c.kind) {
    case CurveKind::kLine:
      put(r.curve.line.end1, c.from);
      put(r.curve.line.end2, c.to);
      break;
    case CurveKind::kArc:
    case CurveKind::kCircle:
      put(r.curve.arc.vector1, c.axis1);
      put(r.curve.arc.vector2, c.axis2);
      put(r.curve.arc.origin, c.center);
      r.curve.arc.start_angle = c.start_angle;
      r.curve.arc.end_angle = c.end_angle;
      r.curve.arc.radius = c.radius;
      break;
    case CurveKind::kEllipse:
      put(r.curve.ellipse.vector1, c.axis1);
      put(r.curve.ellipse.vector2, c.axis2);
      put(r.curve.ellipse.origin, c.center);
      r.curve.ellipse.start_angle = c.start_angle;
      r.curve.ellipse.end_angle = c.end_angle;
      r.curve.ellipse.major_radius = c.radius;
      r.curve.ellipse.minor_radius = c.minor_radius;
      break;
    case CurveKind::kSpline: {
      // The curve passes through its points at even steps of the parameter.
      const size_t n = c.points.size();
      r.params.resize(n);
      r.tangents.resize(n);
      for (size_t i = 0; i < n; ++i) {
        const double t = n < 2 ? 0.0 : static_cast<double>(i) / static_cast<double>(n - 1);
        r.params[i] = t;
        r.tangents[i] = c.tangent(t);
      }
      r.curve.spline.count = static_cast<int>(n);
      r.curve.spline.params = r.params.data();
      r.curve.spline.points = points_of(&r.points, c.points);
      r.curve.spline.tangents = reinterpret_cast<TevPoint3d*>(r.tangents.data());
      break;
    }
    case CurveKind::kBspline:
      r.curve.bspline.degree = c.degree;
      r.curve.bspline.pole_count = static_cast<int>(c.poles.size());
      r.curve.bspline.knot_count = static_cast<int>(c.knots.size());
      r.curve.bspline.poles = points_of(&r.points, c.poles);
      r.curve.bspline.knots = numbers_of(&r.knots, c.knots);
      r.curve.bspline.weights = numbers_of(&r.weights, c.weights);
      break;
  }
  r.data.type = static_cast<int>(c.kind);
  r.data.curve = &r.curve;
  return &r.data;
}

TevGeomitemdata* Records::surface(const Model& model, int index) {
  SurfaceRecord& r = *surfaces_.at(index);
  const Surface& s = model.surfaces.at(index);
  TevSurfacedata& d = r.surface;
  std::memset(&d, 0, sizeof d);
  d.head.type = static_cast<int>(s.kind);
  // The normal out of the material against dS/du x dS/dv: a cylinder,
  // cone, sphere or torus turns it round when the material lies outside
  // it, an extrusion or a B-spline when flipped.
  d.head.reversed = s.inward || s.flip ? 1 : 0;
  switch (s.kind) {
    case SurfaceKind::kPlane:
      put_frame(&d.plane.frame, s);
      break;
    case SurfaceKind::kCylinder:
      put_frame(&d.cylinder.frame, s);
      d.cylinder.radius = s.radius;
      break;
    case SurfaceKind::kCone:
      put_frame(&d.cone.frame, s);
      d.cone.radius = s.radius;
      d.cone.half_angle = s.half_angle;
      break;
    case SurfaceKind::kSphere:
      put_frame(&d.sphere.frame, s);
      d.sphere.radius = s.radius;
      break;
    case SurfaceKind::kTorus:
      put_frame(&d.torus.frame, s);
      d.torus.major_radius = s.radius;
      d.torus.minor_radius = s.minor_radius;
      break;
    case SurfaceKind::kExtrusion:
      put(d.extrusion.direction, s.direction);
      d.extrusion.profile = model.edge_handle(s.profile);
      break;
    case SurfaceKind::kBspline: {
      const BsplineNet& n = s.net;
      d.bspline.degree_u = n.degree_u;
      d.bspline.degree_v = n.degree_v;
      d.bspline.pole_count_u = n.nu;
      d.bspline.pole_count_v = n.nv;
      d.bspline.knot_count_u = static_cast<int>(n.knots_u.size());
      d.bspline.knot_count_v = static_cast<int>(n.knots_v.size());
      d.bspline.poles = points_of(&r.poles, n.poles);
      d.bspline.knots_u = numbers_of(&r.knots_u, n.knots_u);
      d.bspline.knots_v = numbers_of(&r.knots_v, n.knots_v);
      d.bspline.weights = numbers_of(&r.weights, n.weights);
      break;
    }
  }
  r.data.type = d.head.type;
  r.data.surface = &d;
  return &r.data;
}

}  // namespace tevhost
