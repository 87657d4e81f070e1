// Host functions of the part (a TevMdl handle): the current model, its
// name, the visits of its features and of its surfaces, the box around
// it, and the meshes of its faces.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "api/api.h"
#include "api/args.h"
#include "base/text_util.h"
#include "model/measure.h"
#include "view/display.h"

namespace tevhost::api {

namespace {

// The meshes are handed out in the host's record layout byte for byte.
static_assert(sizeof(TevPoint3d) == sizeof(Vec3) && sizeof(TevVector) == sizeof(Vec3));
static_assert(sizeof(TevTriangle) == sizeof(std::array<int, 3>));

// Whether the surface has a normal of its own at the point: not at a
// cone's apex nor where a torus meets its axis (the surface comes to a
// point there), and not on extrusions and B-splines, whose parameters at
// a point the host does not work out.
bool has_own_normal(const Model& m, const Surface& s, const Vec3& p) {
  switch (s.kind) {
    case SurfaceKind::kPlane:
    case SurfaceKind::kCylinder:
    case SurfaceKind::kSphere:
      return true;
    case SurfaceKind::kCone:
    case SurfaceKind::kTorus: {
      const Vec3 d = p - s.origin;
      return length(d - dot(d, s.normal) * s.normal) > m.tolerance;
    }
    case SurfaceKind::kExtrusion:
    case SurfaceKind::kBspline:
      break;
  }
  return false;
}

// The parameters of an extrusion or a B-spline nearest the point: the
// nearest of a grid over the parameter range, then Gauss-Newton steps
// along the surface's derivatives. Used only where the mesh says nothing
// about the normal, so it may be slow.
std::array<double, 2> nearest_parameters(const Model& m, const Surface& s, const Vec3& p) {
  double u0 = 0, u1 = 1, v0 = 0, v1 = 0;
  if (s.kind == SurfaceKind::kBspline) {
    const BsplineNet& n = s.net;
    u0 = bspline_start(n.degree_u, n.knots_u), u1 = bspline_end(n.degree_u, n.nu, n.knots_u);
    v0 = bspline_start(n.degree_v, n.knots_v), v1 = bspline_end(n.degree_v, n.nv, n.knots_v);
  }
  // An extrusion's height is linear: the one of the point, for each u.
  auto height = [&](double u) {
    const double d2 = dot(s.direction, s.direction);
    return s.kind == SurfaceKind::kExtrusion && d2 > 0 ? dot(p - m.evaluate(s, u, 0).xyz, s.direction) / d2
                                                        : 0.0;
  };
  constexpr int kGrid = 24;
  std::array<double, 2> best{u0, v0};
  double best_d = 1e300;
  for (int i = 0; i <= kGrid; ++i)
    for (int j = 0; j <= (s.kind == SurfaceKind::kBspline ? kGrid : 0); ++j) {
      const double u = u0 + (u1 - u0) * i / kGrid;
      const double v = s.kind == SurfaceKind::kBspline ? v0 + (v1 - v0) * j / kGrid : height(u);
      const double d = length(m.evaluate(s, u, v).xyz - p);
      if (d < best_d) best_d = d, best = {u, v};
    }
  for (int step = 0; step < 20; ++step) {
    const Surface::Eval e = m.evaluate(s, best[0], best[1]);
    const Vec3 r = p - e.xyz;
    const double a = dot(e.du, e.du), b = dot(e.du, e.dv), c = dot(e.dv, e.dv);
    const double det = a * c - b * b;
    if (!(std::fabs(det) > 1e-300)) break;
    const double ru = dot(r, e.du), rv = dot(r, e.dv);
    best[0] += (c * ru - b * rv) / det;
    best[1] += (a * rv - b * ru) / det;
    if (s.kind == SurfaceKind::kBspline)
      best[0] = std::clamp(best[0], u0, u1), best[1] = std::clamp(best[1], v0, v1);
    else
      best[0] = std::clamp(best[0], 0.0, 1.0);
  }
  return best;
}

// The unit normal out of the material at each point of a surface's mesh:
// the surface's own where it has one, else the mean of the triangles
// round the point, each by its area; where those triangles have no area
// (or there are none), the surface's own again, at its parameters nearest
// the point.
std::vector<Vec3> mesh_normals(const Model& m, const Surface& s) {
  std::vector<Vec3> normals(s.mesh.points.size());
  for (const std::array<int, 3>& t : s.mesh.triangles) {
    const Vec3 &a = s.mesh.points[t[0]], &b = s.mesh.points[t[1]], &c = s.mesh.points[t[2]];
    const Vec3 n = cross(b - a, c - a);  // twice the area, along the normal
    for (int k : t) normals[k] = normals[k] + n;
  }
  for (size_t i = 0; i < normals.size(); ++i) {
    const Vec3& p = s.mesh.points[i];
    if (has_own_normal(m, s, p)) {
      const std::array<double, 2> uv = parameters_of(s, p);
      normals[i] = m.evaluate(s, uv[0], uv[1]).normal;
    } else if (length(normals[i]) > 0) {
      normals[i] = unit(normals[i]);
    } else {
      const bool free_form = s.kind == SurfaceKind::kBspline || s.kind == SurfaceKind::kExtrusion;
      const std::array<double, 2> uv = free_form ? nearest_parameters(m, s, p) : parameters_of(s, p);
      normals[i] = m.evaluate(s, uv[0], uv[1]).normal;
    }
  }
  return normals;
}

}  // namespace

int TevMdlCurrentGet(TevWord ctx, TevMdl* out_model) {
  Call call("TevMdlCurrentGet", ctx, out(out_model, "model"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (out_model == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the output address is null");
  *out_model = model().handle();
  return call.result(0, "model=" + quoted(model().name));
}

int TevMdlNameGet(TevWord ctx, TevMdl solid, TevName name) {
  Call call("TevMdlNameGet", ctx, show_model(solid), out(name, "name"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (solid != model().handle()) return call.fail(TEV_TK_BAD_INPUTS, "the model is not the host's model");
  if (name == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the output address is null");
  return write_name(call, model().name, name);
}

int TevSolidFeatVisit(TevWord ctx, TevMdl solid, TevFeatureAction action, TevFeatureFilter filter,
                      void* app_data) {
  Call call("TevSolidFeatVisit", ctx, show_model(solid), show_function(action), show_function(filter),
            static_cast<const void*>(app_data));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (solid != model().handle()) return call.fail(TEV_TK_BAD_INPUTS, "the model is not the host's model");
  if (action == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the action is null");
  Host& host = call.host();
  for (size_t i = 0; i < model().features.size(); ++i) {
    TevFeature feature = model().item(Model::ItemKind::kFeature, static_cast<int>(i));
    int status =
        visit_one(host, "TevSolidFeatVisit", filter, action, &feature, app_data, show_item(&feature).text);
    if (status != 0) return call.result(status);
  }
  return call.result(0);
}

int TevSolidSurfaceVisit(TevWord ctx, TevMdl solid, TevSurfaceAction action, TevSurfaceFilter filter,
                         void* app_data) {
  Call call("TevSolidSurfaceVisit", ctx, show_model(solid), show_function(action), show_function(filter),
            static_cast<const void*>(app_data));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (solid != model().handle()) return call.fail(TEV_TK_BAD_INPUTS, "the model is not the host's model");
  if (action == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the action is null");
  Host& host = call.host();
  for (size_t i = 0; i < model().surfaces.size(); ++i) {
    const int s = static_cast<int>(i);
    const int status = visit_one(host, "TevSolidSurfaceVisit", filter, action, model().surface_handle(s),
                                 app_data, model().surfaces[i].name);
    if (status != 0) return call.result(status);
  }
  return call.result(0);
}

int TevSolidOutlineGet(TevWord ctx, TevMdl solid, TevOutline outline) {
  Call call("TevSolidOutlineGet", ctx, show_model(solid), out(outline, "outline"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (solid != model().handle()) return call.fail(TEV_TK_BAD_INPUTS, "the model is not the host's model");
  if (outline == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the output address is null");
  Vec3 low, high;
  if (!model_outline(model(), &low, &high)) return call.fail(TEV_TK_EMPTY, "the model has no edges");
  for (int k = 0; k < 3; ++k) outline[0][k] = low[k], outline[1][k] = high[k];
  return call.result(0, "outline=" + point_text(low) + " to " + point_text(high));
}

int TevPartTessellate(TevWord ctx, TevMdl part, double max_chord, double angle_control, int include_quilts,
                      TevSurfaceTessellation** tessellation) {
  Call call("TevPartTessellate", ctx, show_model(part), Shown{num(max_chord)}, Shown{num(angle_control)},
            include_quilts, out(tessellation, "tessellation"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (part != model().handle()) return call.fail(TEV_TK_BAD_INPUTS, "the part is not the host's model");
  if (tessellation == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the output address is null");
  // The meshes are the model's, made when the part was converted; the
  // chord and angle asked for are checked and go no further.
  if (!(max_chord >= 0 && std::isfinite(max_chord)) || !(angle_control >= 0 && std::isfinite(angle_control)))
    return call.fail(TEV_TK_BAD_INPUTS, "the chord (" + num(max_chord) + ") and the angle control (" +
                                            num(angle_control) + ") must be numbers of 0 or above");
  const Model& m = model();
  size_t points = 0, triangles = 0;
  int without = 0;
  for (const Surface& s : m.surfaces) {
    points += s.mesh.points.size();
    triangles += s.mesh.triangles.size();
    without += s.mesh.triangles.empty() ? 1 : 0;
  }
  const size_t n = m.surfaces.size();
  const size_t bytes =
      sizeof(TevSurfaceTessellation) * n + 2 * sizeof(TevPoint3d) * points + sizeof(TevTriangle) * triangles;
  Display& display = call.host().display();
  // Worked out for the first call and kept: later calls only copy.
  std::vector<std::vector<Vec3>>& normals = call.host().mesh_normals();
  if (normals.size() != n) {
    normals.clear();
    for (const Surface& s : m.surfaces) normals.push_back(mesh_normals(m, s));
  }
  const std::string array = "array " + std::to_string(display.arrays_given() + 1);
  auto* records = static_cast<TevSurfaceTessellation*>(
      display.new_array(bytes, static_cast<int>(n), array + ", the tessellation of the part", "surfaces"));
  if (records == nullptr)
    return call.fail(TEV_TK_OUT_OF_MEMORY, "the host has no memory for the " + std::to_string(bytes) +
                                                " bytes of the meshes; nothing handed out");
  // One block: the records, then every surface's points, their normals,
  // and the triangles (records of 24 bytes keep the doubles after them on
  // 8-byte boundaries).
  auto* next_point = reinterpret_cast<TevPoint3d*>(records + n);
  auto* next_normal = reinterpret_cast<TevVector*>(next_point + points);
  auto* next_triangle = reinterpret_cast<TevTriangle*>(next_normal + points);
  for (size_t i = 0; i < n; ++i) {
    const Surface& s = m.surfaces[i];
    TevSurfaceTessellation& r = records[i];
    r.surface = m.surface_handle(static_cast<int>(i));
    r.point_count = static_cast<int>(s.mesh.points.size());
    r.triangle_count = static_cast<int>(s.mesh.triangles.size());
    if (r.point_count == 0) continue;
    // Copied as bytes: the layouts are the same (a copy number by number
    // goes through the x87 unit in a 32-bit build).
    r.points = next_point;
    r.normals = next_normal;
    std::memcpy(r.points, s.mesh.points.data(), sizeof(TevPoint3d) * s.mesh.points.size());
    std::memcpy(r.normals, normals[i].data(), sizeof(TevVector) * normals[i].size());
    next_point += r.point_count;
    next_normal += r.point_count;
    if (r.triangle_count == 0) continue;
    r.triangles = next_triangle;
    std::memcpy(r.triangles, s.mesh.triangles.data(), sizeof(TevTriangle) * s.mesh.triangles.size());
    next_triangle += r.triangle_count;
  }
  *tessellation = records;
  if (without > 0)
    call.note(std::to_string(without) + " of the " + std::to_string(n) +
              " surfaces have no mesh; their records hold no triangles (the faces of a model file written by "
              "hand have none, those of a part from a STEP, IGES or BREP file have them)");
  return call.result(0, std::to_string(n) + " surfaces, " + std::to_string(points) + " points, " +
                            std::to_string(triangles) + " triangles (" + array + ")");
}

}  // namespace tevhost::api
