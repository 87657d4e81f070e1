// Host functions of the part (a TevMdl handle): the current model, its
// name, the visits of its features and of its surfaces, the box around
// it, and the meshes of its faces.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "api/api.h"
#include "api/args.h"
#include "base/text_util.h"
#include "model/measure.h"
#include "view/display.h"

namespace tevhost::api {

namespace {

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

// The unit normal out of the material at each point of a surface's mesh:
// the surface's own where it has one, else the mean of the triangles
// round the point, each by its area ((0, 0, 0) for a point of no
// triangle).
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
    } else {
      normals[i] = unit(normals[i]);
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
    const std::vector<Vec3> normals = mesh_normals(m, s);
    r.points = next_point;
    r.normals = next_normal;
    for (size_t k = 0; k < s.mesh.points.size(); ++k)
      for (int j = 0; j < 3; ++j) r.points[k][j] = s.mesh.points[k][j], r.normals[k][j] = normals[k][j];
    next_point += r.point_count;
    next_normal += r.point_count;
    if (r.triangle_count == 0) continue;
    r.triangles = next_triangle;
    for (size_t k = 0; k < s.mesh.triangles.size(); ++k)
      for (int j = 0; j < 3; ++j) r.triangles[k][j] = s.mesh.triangles[k][j];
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
