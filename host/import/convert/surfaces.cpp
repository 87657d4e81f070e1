/*
 * Turns a kernel face into the model file's surface record. Planes, cylinders, cones, spheres and
 * tori keep their axes and sizes; any other surface becomes a B-spline record, by exact
 * conversion, by approximation, or by a sampled bilinear patch. face_point picks a point well
 * inside the face and the face's outward normal there. face_surface then sets the record's inward
 * or flip flag so that the record's normal agrees with that normal, which means face_point must
 * run first. surface_uv inverts each kind's parametrization; for a B-spline it goes back through
 * kernel_surface, which rebuilds the kernel surface from the record's flat knot vectors.
 */
#include "convert/surfaces.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxSurface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <algorithm>
#include <cmath>

#include "convert/kernel_vec.h"
#include "part/overloaded.h"
#include "part/vec3.h"

namespace tevimport {

namespace {

// Axes of an analytic surface: origin, axis, x axis. The kernel's natural
// normal points away from the axis (or out of a plane's Z side) when the
// axes are right-handed.
struct Axes {
  Vec3 origin, axis, x_axis;
  // Whether the axes are right-handed; together with the face's orientation it decides the normal
  // when no face normal is known.
  bool direct;
};
Axes axes_of(const gp_Ax3& ax) {
  return {vec(ax.Location().XYZ()), vec(ax.Direction().XYZ()), vec(ax.XDirection().XYZ()), ax.Direct()};
}

// Poles and knots of a kernel B-spline surface, made non-periodic first so
// that its knot vectors are the full ones.
BSplineSurface record_of(Handle(Geom_BSplineSurface) bs, bool flip) {
  // A periodic surface's knot sequence wraps round. Made non-periodic, the flat sequences read
  // below hold every knot, each repeated by its multiplicity.
  if (bs->IsUPeriodic()) bs->SetUNotPeriodic();
  if (bs->IsVPeriodic()) bs->SetVNotPeriodic();
  BSplineSurface out;
  out.degree_u = bs->UDegree();
  out.degree_v = bs->VDegree();
  out.flip = flip;
  // Weights are recorded only when either direction is rational; kernel_surface reads an empty
  // weights list as all ones.
  const bool rational = bs->IsURational() || bs->IsVRational();
  // The poles are stored as [u][v], one row for each u pole.
  for (int i = 1; i <= bs->NbUPoles(); ++i) {
    std::vector<Vec3> row;
    std::vector<double> weights;
    for (int j = 1; j <= bs->NbVPoles(); ++j) {
      row.push_back(vec(bs->Pole(i, j).XYZ()));
      if (rational) weights.push_back(bs->Weight(i, j));
    }
    out.poles.push_back(std::move(row));
    if (rational) out.weights.push_back(std::move(weights));
  }
  // UKnotSequence repeats each knot by its multiplicity: knots 0 and 1, each of multiplicity 2,
  // give 0, 0, 1, 1.
  const TColStd_Array1OfReal& ku = bs->UKnotSequence();
  for (int i = ku.Lower(); i <= ku.Upper(); ++i) out.knots_u.push_back(ku(i));
  const TColStd_Array1OfReal& kv = bs->VKnotSequence();
  for (int i = kv.Lower(); i <= kv.Upper(); ++i) out.knots_v.push_back(kv(i));
  return out;
}

// A bilinear patch through a grid of points on the surface: the last
// resort, for a surface the kernel can neither convert nor approximate.
Handle(Geom_BSplineSurface)
    sampled_patch(const Handle(Geom_Surface) & surface, double u0, double u1, double v0, double v1) {
  // A 17 by 17 grid, degree 1 both ways. The patch's parameter i - 1 stands for u0 + (u1 - u0)(i -
  // 1)/16 on the source surface, so its parameters differ from the surface's own.
  constexpr int n = 17;
  TColgp_Array2OfPnt poles(1, n, 1, n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j)
      poles(i, j) = surface->Value(u0 + (u1 - u0) * (i - 1) / (n - 1), v0 + (v1 - v0) * (j - 1) / (n - 1));
  }
  TColStd_Array1OfReal knots(1, n);
  TColStd_Array1OfInteger mults(1, n);
  // Knots 0..16, with multiplicity 2 at both ends: 2 + 15 + 2 = 19 = 17 poles + degree 1 + 1. At
  // degree 1 the patch then passes through every grid point.
  for (int i = 1; i <= n; ++i) {
    knots(i) = i - 1;
    mults(i) = i == 1 || i == n ? 2 : 1;
  }
  return new Geom_BSplineSurface(poles, knots, knots, mults, mults, 1, 1);
}

BSplineSurface spline_of(const TopoDS_Face& face, double tolerance) {
  const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);  // placed where the face is
  double u0, u1, v0, v1;
  // The face's parameter box is clipped to the surface's own bounds, which may be infinite, only
  // in a direction that does not wrap; a periodic direction keeps the face's range as it is.
  BRepTools::UVBounds(face, u0, u1, v0, v1);
  double su0, su1, sv0, sv1;
  surface->Bounds(su0, su1, sv0, sv1);
  if (!surface->IsUPeriodic()) u0 = std::max(u0, su0), u1 = std::min(u1, su1);
  if (!surface->IsVPeriodic()) v0 = std::max(v0, sv0), v1 = std::min(v1, sv1);
  // The conversions keep the directions of u and v, so the kernel's
  // natural normal stays what it was.
  const bool flip = face.Orientation() == TopAbs_REVERSED;
  Handle(Geom_BSplineSurface) bs;
  // The outer try also covers building the trimmed surface and the approximation. A failure in
  // either leaves bs null and falls through to the sampled patch.
  try {
    const Handle(Geom_Surface) trimmed = new Geom_RectangularTrimmedSurface(surface, u0, u1, v0, v1);
    try {
      bs = GeomConvert::SurfaceToBSplineSurface(trimmed);
    } catch (const Standard_Failure&) {
      // offset surfaces and their like: approximated
      GeomConvert_ApproxSurface approx(trimmed, tolerance / 2, GeomAbs_C1, GeomAbs_C1, 8, 8, 200, 1);
      if (approx.HasResult()) bs = approx.Surface();
    }
  } catch (const Standard_Failure&) {
    bs.Nullify();
  }
  // The patch only evaluates the surface at the clipped bounds, so it needs no conversion of the
  // surface.
  if (bs.IsNull()) bs = sampled_patch(surface, u0, u1, v0, v1);
  return record_of(bs, flip);
}

// A full knot vector as distinct knots with their multiplicities.
struct KnotRun {
  double knot;
  int multiplicity;
};
// Neighbouring equal values merge under exact comparison, so the input must be sorted:
// 0,0,0,1,2,2,2 gives (0,3), (1,1), (2,3).
std::vector<KnotRun> runs_of(const std::vector<double>& flat) {
  std::vector<KnotRun> runs;
  for (double k : flat) {
    if (!runs.empty() && runs.back().knot == k) {
      ++runs.back().multiplicity;
    } else {
      runs.push_back({k, 1});
    }
  }
  return runs;
}
// The kernel's arrays are 1-based and must hold runs.size() entries.
void fill(const std::vector<KnotRun>& runs, TColStd_Array1OfReal& knots, TColStd_Array1OfInteger& mults) {
  for (std::size_t i = 0; i < runs.size(); ++i) {
    knots(static_cast<int>(i) + 1) = runs[i].knot;
    mults(static_cast<int>(i) + 1) = runs[i].multiplicity;
  }
}

// The kernel's surface for a B-spline record, to project points onto.
Handle(Geom_BSplineSurface) kernel_surface(const BSplineSurface& s) {
  // Needs at least one pole row; the first row's length is taken as every row's.
  const int nu = static_cast<int>(s.poles.size()), nv = static_cast<int>(s.poles[0].size());
  TColgp_Array2OfPnt poles(1, nu, 1, nv);
  TColStd_Array2OfReal weights(1, nu, 1, nv);
  for (int i = 0; i < nu; ++i) {
    for (int j = 0; j < nv; ++j) {
      poles(i + 1, j + 1) = gp_Pnt(s.poles[i][j][0], s.poles[i][j][1], s.poles[i][j][2]);
      // An empty weights list stands for a non-rational surface, so every weight is 1.
      weights(i + 1, j + 1) = s.weights.empty() ? 1.0 : s.weights[i][j];
    }
  }
  const std::vector<KnotRun> ru = runs_of(s.knots_u), rv = runs_of(s.knots_v);
  TColStd_Array1OfReal ku(1, static_cast<int>(ru.size())), kv(1, static_cast<int>(rv.size()));
  TColStd_Array1OfInteger mu(1, static_cast<int>(ru.size())), mv(1, static_cast<int>(rv.size()));
  fill(ru, ku, mu);
  fill(rv, kv, mv);
  return new Geom_BSplineSurface(poles, weights, ku, kv, mu, mv, s.degree_u, s.degree_v);
}

// The unit vector from the axis towards d (perpendicular to the axis), and
// d's height along it.
struct Radial {
  Vec3 dir;
  double height;
};
// The axis is taken as a unit vector. A point on the axis has no radial part, so its direction is
// zero.
Radial radial_of(const Vec3& d, const Vec3& axis) {
  const double h = dot(d, axis);
  const Vec3 r = d - h * axis;
  const double n = norm(r);
  return {n > 0 ? (1 / n) * r : Vec3{0, 0, 0}, h};
}

// Of the two points of the torus's core circle in the plane of d and the
// axis, the one d lies at the minor radius from: where the tube crosses the
// axis (a spindle torus) it is the far one.
Vec3 torus_core_dir(const Torus& s, const Vec3& d) {
  // Major radius 2 and minor radius 5 (a spindle torus), with d at 3 along r.dir: near = |1 − 5| =
  // 4 and far = |5 − 5| = 0, so the result is −r.dir.
  const Radial r = radial_of(d, s.axis);
  const double near = std::fabs(norm(d - s.major_radius * r.dir) - s.minor_radius);
  const double far = std::fabs(norm(d + s.major_radius * r.dir) - s.minor_radius);
  return far < near ? -1.0 * r.dir : r.dir;
}

double angle_about(const Vec3& d, const Vec3& axis, const Vec3& x_axis) {
  const Vec3 y_axis = cross(axis, x_axis);
  // The result lies in [0, 2π), measured from x_axis towards axis × x_axis: d along that y axis
  // gives π/2, and d along its negative gives 3π/2 after the 2π is added.
  const double a = std::atan2(dot(d, y_axis), dot(d, x_axis));
  return a < 0 ? a + 2 * M_PI : a;
}

}  // namespace

Vec3 away_from_surface_axis(const SurfaceGeometry& surface, const Vec3& p) {
  return std::visit(Overloaded{
                        [&](const Plane& s) { return s.normal; },
                        [&](const Cylinder& s) { return radial_of(p - s.origin, s.axis).dir; },
                        [&](const Cone& s) {
                          const Radial r = radial_of(p - s.origin, s.axis);
                          // side is the sign of the cone's radius at that height. Past the apex
                          // the radius is negative and the normal tilts the other way along the
                          // axis. A half angle of 0 leaves the radial direction, as for a
                          // cylinder.
                          const double side = s.radius + r.height * std::tan(s.half_angle) < 0 ? -1 : 1;
                          return std::cos(s.half_angle) * r.dir - side * std::sin(s.half_angle) * s.axis;
                        },
                        [&](const Sphere& s) { return p - s.center; },
                        [&](const Torus& s) {
                          const Vec3 d = p - s.center;
                          return d - s.major_radius * torus_core_dir(s, d);
                        },
                        [&](const BSplineSurface&) {
                          return Vec3{0, 0, 0};
                        },
                    },
                    surface);
}

FacePoint face_point(const TopoDS_Face& face) {
  const BRepAdaptor_Surface surface(face);
  double u = 0, v = 0;
  TopLoc_Location loc;
  const Handle(Poly_Triangulation)& mesh = BRep_Tool::Triangulation(face, loc);
  // best stays −1 without a mesh, without UV nodes or without triangles, which selects the middle
  // of the parameter box instead.
  double best = -1;
  if (!mesh.IsNull() && mesh->HasUVNodes()) {
    // The middle of the largest triangle: well inside the face.
    for (int i = 1; i <= mesh->NbTriangles(); ++i) {
      int a, b, c;
      mesh->Triangle(i).Get(a, b, c);
      const gp_XYZ pa = mesh->Node(a).XYZ(), pb = mesh->Node(b).XYZ(), pc = mesh->Node(c).XYZ();
      // This is twice the triangle's area; it is only compared.
      const double area = ((pb - pa) ^ (pc - pa)).Modulus();
      if (area > best) {
        best = area;
        // The centroid of the triangle's UV corners lies inside that UV triangle.
        const gp_XY uv = (mesh->UVNode(a).XY() + mesh->UVNode(b).XY() + mesh->UVNode(c).XY()) / 3;
        u = uv.X(), v = uv.Y();
      }
    }
  }
  if (best < 0) {
    double u0, u1, v0, v1;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    u = (u0 + u1) / 2, v = (v0 + v1) / 2;
  }
  gp_Pnt p;
  gp_Vec du, dv;
  surface.D1(u, v, p, du, dv);
  // du × dv is the surface's natural normal; a reversed face turns it.
  gp_Vec n = du ^ dv;
  if (face.Orientation() == TopAbs_REVERSED) n.Reverse();
  FacePoint at;
  at.point = vec(p.XYZ());
  // The test compares the normal with du and dv's magnitudes, that is, the sine of their angle. At
  // an apex or a pole du or dv vanishes (0 > 0 fails), and the normal stays empty.
  if (n.Magnitude() > 1e-12 * (du.Magnitude() * dv.Magnitude())) at.normal = vec(n.Normalized().XYZ());
  return at;
}

SurfaceGeometry face_surface(const TopoDS_Face& face, const FacePoint& at, double tolerance) {
  const BRepAdaptor_Surface surface(face, false);
  // Where the face's own normal is known, the record's normal is made to
  // agree with it; otherwise it follows from the kernel's axes and the
  // face's orientation.
  const bool reversed = face.Orientation() == TopAbs_REVERSED;
  const bool known = at.normal.has_value();
  // With a known normal, outward tells whether `away` lies on its side, a right angle counting as
  // outward. Without one, it returns the fallback taken from the axes.
  const auto outward = [&](const Vec3& away, bool fallback) {
    return known ? dot(away, *at.normal) >= 0 : fallback;
  };
  switch (surface.GetType()) {
    case GeomAbs_Plane: {
      const Axes a = axes_of(surface.Plane().Position());
      // Without a known normal, +axis is kept when direct != reversed: right-handed axes on a
      // forward face, or left-handed axes on a reversed one. Right-handed axes on a reversed face
      // give −axis.
      return Plane{a.origin, outward(a.axis, a.direct != reversed) ? a.axis : -1.0 * a.axis, a.x_axis};
    }
    case GeomAbs_Cylinder: {
      const gp_Cylinder c = surface.Cylinder();
      const Axes a = axes_of(c.Position());
      Cylinder out{a.origin, a.axis, a.x_axis, c.Radius(), false};
      // inward is true when the face's normal points towards the axis, as on a hole's wall.
      // away_from_surface_axis reads only the geometry, so it can take out before inward is set.
      out.inward = !outward(away_from_surface_axis(out, at.point), a.direct != reversed);
      return out;
    }
    case GeomAbs_Cone: {
      const gp_Cone c = surface.Cone();
      const Axes a = axes_of(c.Position());
      Cone out{a.origin, a.axis, a.x_axis, c.RefRadius(), c.SemiAngle(), false};
      out.inward = !outward(away_from_surface_axis(out, at.point), a.direct != reversed);
      return out;
    }
    case GeomAbs_Sphere: {
      const gp_Sphere s = surface.Sphere();
      const Axes a = axes_of(s.Position());
      Sphere out{a.origin, a.axis, a.x_axis, s.Radius(), false};
      out.inward = !outward(away_from_surface_axis(out, at.point), a.direct != reversed);
      return out;
    }
    case GeomAbs_Torus: {
      const gp_Torus t = surface.Torus();
      const Axes a = axes_of(t.Position());
      Torus out{a.origin, a.axis, a.x_axis, t.MajorRadius(), t.MinorRadius(), false};
      out.inward = !outward(away_from_surface_axis(out, at.point), a.direct != reversed);
      return out;
    }
    default: {
      // With a known normal the flip is recomputed: the point is projected onto the spline, and
      // the spline's du × dv there is compared with the face's normal.
      BSplineSurface out = spline_of(face, tolerance);
      if (known) {
        const auto [u, v] = surface_uv(out, at.point);
        gp_Pnt p;
        gp_Vec du, dv;
        kernel_surface(out)->D1(u, v, p, du, dv);
        const gp_Vec n = du ^ dv;
        // A zero normal at the projected point keeps the flip the orientation gave.
        if (n.Magnitude() > 0) out.flip = dot(vec(n.XYZ()), *at.normal) < 0;
      }
      return out;
    }
  }
}

std::array<double, 2> surface_uv(const SurfaceGeometry& surface, const Vec3& p) {
  return std::visit(
      Overloaded{
          [&](const Plane& s) -> std::array<double, 2> {
            const Vec3 d = p - s.origin;
            // v is measured along normal × x_axis, the plane's own y direction.
            return {dot(d, s.x_axis), dot(d, cross(s.normal, s.x_axis))};
          },
          [&](const Cylinder& s) -> std::array<double, 2> {
            const Vec3 d = p - s.origin;
            return {angle_about(d, s.axis, s.x_axis), dot(d, s.axis)};
          },
          [&](const Cone& s) -> std::array<double, 2> {
            // Beyond the apex the radius runs negative: the point lies
            // opposite its angle.
            const Vec3 d = p - s.origin;
            const double v = dot(d, s.axis);
            double u = angle_about(d, s.axis, s.x_axis);
            // With radius 5, a half angle of 45° and v = −7, the radius is 5 − 7 = −2. u then
            // turns by π, and fmod keeps it in [0, 2π).
            if (s.radius + v * std::tan(s.half_angle) < 0) u = std::fmod(u + M_PI, 2 * M_PI);
            return {u, v};
          },
          [&](const Sphere& s) -> std::array<double, 2> {
            const Vec3 d = p - s.center;
            const double r = norm(d);
            // v is the latitude in [−π/2, π/2]; the ratio is clamped against rounding, and the
            // centre itself gives 0.
            const double v = r > 0 ? std::asin(std::clamp(dot(d, s.axis) / r, -1.0, 1.0)) : 0;
            return {angle_about(d, s.axis, s.x_axis), v};
          },
          [&](const Torus& s) -> std::array<double, 2> {
            const Vec3 d = p - s.center;
            const Vec3 core = torus_core_dir(s, d);
            const Vec3 w = d - s.major_radius * core;
            // v is the angle of the tube vector, counted from the outward core direction towards
            // the axis.
            return {angle_about(core, s.axis, s.x_axis), std::atan2(dot(w, s.axis), dot(w, core))};
          },
          [&](const BSplineSurface& s) -> std::array<double, 2> {
            const Handle(Geom_BSplineSurface) bs = kernel_surface(s);
            GeomAPI_ProjectPointOnSurf projection(gp_Pnt(p[0], p[1], p[2]), bs);
            double u, v;
            // When no projection is found, the point is taken at the middle of the spline's
            // parameter range.
            if (projection.NbPoints() > 0) {
              projection.LowerDistanceParameters(u, v);
            } else {
              double u0, u1, v0, v1;
              bs->Bounds(u0, u1, v0, v1);
              u = (u0 + u1) / 2, v = (v0 + v1) / 2;
            }
            return {u, v};
          },
      },
      surface);
}

}  // namespace tevimport
