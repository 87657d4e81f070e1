#include "api/records.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tevhost {

namespace {

void put(double* to, const Vec3& v) { std::copy(v.begin(), v.end(), to); }

void put_frame(TevSurfaceframe* frame, const Vec3& origin, const Vec3& x, const Vec3& y, const Vec3& z) {
  put(frame->origin, origin);
  put(frame->x_axis, x);
  put(frame->y_axis, y);
  put(frame->z_axis, z);
}

}  // namespace

int surface_type(SurfaceKind kind) {
  switch (kind) {
    case SurfaceKind::kPlane:
      return TEV_SRF_PLANE;
    case SurfaceKind::kCylinder:
      return TEV_SRF_CYLINDER;
    case SurfaceKind::kExtrusion:
      return TEV_SRF_EXTRUSION;
  }
  return 0;
}

const char* surface_kind_name(SurfaceKind kind) {
  switch (kind) {
    case SurfaceKind::kPlane:
      return "plane";
    case SurfaceKind::kCylinder:
      return "cylinder";
    case SurfaceKind::kExtrusion:
      return "extrusion";
  }
  return "?";
}

struct Records::EdgeRecord {
  TevGeomitemdata data;
  TevCurvedata curve;
  // A spline's arrays.
  std::vector<double> params;
  std::vector<std::array<double, 3>> points, tangents;
};

struct Records::SurfaceRecord {
  TevGeomitemdata data;
  TevSurfacedata surface;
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
    case CurveKind::kSpline: {
      // The curve passes through its points at even steps of the parameter.
      const size_t n = c.points.size();
      r.params.resize(n);
      r.points.resize(n);
      r.tangents.resize(n);
      for (size_t i = 0; i < n; ++i) {
        const double t = n < 2 ? 0.0 : static_cast<double>(i) / static_cast<double>(n - 1);
        r.params[i] = t;
        r.points[i] = c.points[i];
        r.tangents[i] = c.tangent(t);
      }
      r.curve.spline.count = static_cast<int>(n);
      r.curve.spline.params = r.params.data();
      r.curve.spline.points = reinterpret_cast<TevPoint3d*>(r.points.data());
      r.curve.spline.tangents = reinterpret_cast<TevPoint3d*>(r.tangents.data());
      break;
    }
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
  d.head.type = surface_type(s.kind);
  switch (s.kind) {
    case SurfaceKind::kPlane:
      put_frame(&d.plane.frame, s.origin, s.axis1, s.axis2, s.normal);
      break;
    case SurfaceKind::kCylinder:
      put_frame(&d.cylinder.frame, s.origin, s.axis1, s.axis2, s.normal);
      d.cylinder.radius = s.radius;
      d.head.reversed = s.inward ? 1 : 0;
      break;
    case SurfaceKind::kExtrusion:
      put(d.extrusion.direction, s.direction);
      d.extrusion.profile = model.edge_handle(s.profile);
      d.head.reversed = s.flip ? 1 : 0;
      break;
  }
  r.data.type = d.head.type;
  r.data.surface = &d;
  return &r.data;
}

}  // namespace tevhost
