// The surface of a face, in the kinds the model file knows, with its normal
// out of the material (the face's orientation taken into account).
#ifndef TEVIMPORT_SURFACES_H
#define TEVIMPORT_SURFACES_H

#include <TopoDS_Face.hxx>
#include <array>
#include <optional>

#include "part/part.h"

namespace tevimport {

// A point inside the face and the face's normal there, out of the
// material; no normal where the surface has none (an apex, a pole).
struct FacePoint {
  Vec3 point{};
  std::optional<Vec3> normal;
};

// The middle of the face's largest mesh triangle, or of its parameter range
// when it has no mesh.
FacePoint face_point(const TopoDS_Face& face);

// A plane, cylinder, cone, sphere or torus as such; any other surface as a
// B-spline trimmed to the face's parameter range (exactly where the kernel
// can convert it, otherwise within tolerance / 2). Its normal agrees with
// the face's at `at`.
SurfaceGeometry face_surface(const TopoDS_Face& face, const FacePoint& at, double tolerance);

// The direction the surface's normal takes at p when `inward` is false:
// away from the axis, the centre or the torus's core circle; a plane's
// normal. Zero for a B-spline.
Vec3 away_from_surface_axis(const SurfaceGeometry& surface, const Vec3& p);

// The surface parameters (u, v) of a point on the surface, as the model
// file defines them for each kind.
std::array<double, 2> surface_uv(const SurfaceGeometry& surface, const Vec3& point);

}  // namespace tevimport

#endif
