// Host functions of surfaces: their kind, their records in the host's
// layout, their identifiers, the visit of their contours, their model
// item, and the point, derivatives and normal at a parameter pair.
#include <string>
#include <vector>

#include "api/api.h"
#include "api/args.h"
#include "api/records.h"
#include "base/text_util.h"

namespace tevhost::api {

int TevSurfaceTypeGet(TevWord ctx, TevSurface surface, int* type) {
  Call call("TevSurfaceTypeGet", ctx, show_surface(surface), out(type, "type"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  int status = 0;
  // For an unusable handle, index_or_refuse gives a negative index and the status to answer, which
  // is returned as it stands.
  const int s = index_or_refuse(call, surface, &status);
  if (s < 0) return status;
  // The handle is checked before the output address, so a bad handle is reported first.
  if (type == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the output address is null");
  const Surface& surf = model().surfaces[s];
  *type = static_cast<int>(surf.kind);
  return call.result(0, "type=" + std::to_string(*type) + " (" + surf.kind_name() + ")");
}

int TevSurfaceDataGet(TevWord ctx, TevSurface surface, TevGeomitemdata** data) {
  Call call("TevSurfaceDataGet", ctx, show_surface(surface), out(data, "data"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  int status = 0;
  const int s = index_or_refuse(call, surface, &status);
  if (s < 0) return status;
  if (data == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the output address is null");
  *data = call.host().records().surface(model(), s);
  return call.result(0, std::string("data=") + model().surfaces[s].kind_name() + " record");
}

int TevSurfaceIdGet(TevWord ctx, TevSurface surface, int* id) {
  Call call("TevSurfaceIdGet", ctx, show_surface(surface), out(id, "id"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  int status = 0;
  const int s = index_or_refuse(call, surface, &status);
  if (s < 0) return status;
  if (id == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the output address is null");
  *id = model().surfaces[s].id;
  return call.result(0, "id=" + std::to_string(*id));
}

int TevSurfaceContourVisit(TevWord ctx, TevSurface surface, TevContourAction action, TevContourFilter filter,
                           void* app_data) {
  Call call("TevSurfaceContourVisit", ctx, show_surface(surface), show_function(action),
            show_function(filter), static_cast<const void*>(app_data));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  int status = 0;
  const int s = index_or_refuse(call, surface, &status);
  if (s < 0) return status;
  if (action == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the action is null");
  Host& host = call.host();
  // A copy: the list stays as it is whatever the callbacks do.
  const std::vector<int> contours = model().surfaces[s].contours;
  // Contours are visited in the surface's stored order. visit_one returns 0 to go on; any other
  // status ends the visit at once and becomes the call's result.
  for (int c : contours) {
    TevContour contour = model().contour_handle(c);
    status = visit_one(host, "TevSurfaceContourVisit", filter, action, contour, app_data,
                       model().contours[c].name);
    if (status != 0) return call.result(status);
  }
  return call.result(0);
}

int TevSurfaceToGeomitem(TevWord ctx, TevMdl solid, TevSurface surface, TevGeomitem* item) {
  Call call("TevSurfaceToGeomitem", ctx, show_model(solid), show_surface(surface), out(item, "item"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  // Only the host's own model is accepted, and it is checked before the surface handle.
  if (solid != model().handle()) return call.fail(TEV_TK_BAD_INPUTS, "the model is not the host's model");
  int status = 0;
  const int s = index_or_refuse(call, surface, &status);
  if (s < 0) return status;
  if (item == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the output address is null");
  *item = model().item(Model::ItemKind::kSurface, s);
  return call.result(0, "item=" + item_result(*item));
}

int TevSurfaceXyzdataEval(TevWord ctx, TevSurface surface, double uv[2], double xyz[3], double deriv1[2][3],
                          double deriv2[3][3], double normal[3]) {
  // The trace shows the parameter pair as "(u, v)", or "null" when it is absent.
  Call call("TevSurfaceXyzdataEval", ctx, show_surface(surface),
            uv ? Shown{"(" + num(uv[0]) + ", " + num(uv[1]) + ")"} : Shown{"null"}, out(xyz, "xyz"),
            out(deriv1, "deriv1"), out(deriv2, "deriv2"), out(normal, "normal"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  int status = 0;
  const int s = index_or_refuse(call, surface, &status);
  if (s < 0) return status;
  // Only the parameter pair is required; every output pointer may be null.
  if (uv == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the parameter pair is null");
  Surface::Eval e = model().evaluate(model().surfaces[s], uv[0], uv[1]);
  // Each output only where the caller asked for it.
  auto put = [](double* to, const Vec3& v) {
    for (int j = 0; j < 3; ++j) to[j] = v[j];
  };
  if (xyz) put(xyz, e.xyz);
  // deriv1 rows hold du and dv. deriv2 rows hold duu, duv and dvv. The comma runs both or all
  // three puts under one condition.
  if (deriv1) put(deriv1[0], e.du), put(deriv1[1], e.dv);
  if (deriv2) put(deriv2[0], e.duu), put(deriv2[1], e.duv), put(deriv2[2], e.dvv);
  if (normal) put(normal, e.normal);
  std::string outputs;
  // The trace result shows only xyz and normal; the derivatives are written but not shown.
  if (xyz) outputs += "xyz=" + point_text(e.xyz);
  if (normal) outputs += std::string(outputs.empty() ? "" : " ") + "normal=" + point_text(e.normal);
  return call.result(0, outputs);
}

}  // namespace tevhost::api
