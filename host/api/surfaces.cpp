// Host functions of surfaces: their kind, their records in the host's
// layout, their identifiers, and the visit of every surface of the model.
#include <string>

#include "api/api.h"
#include "api/args.h"
#include "api/records.h"

namespace tevhost::api {

int TevSurfaceTypeGet(TevWord ctx, TevSurface surface, int* type) {
  Call call("TevSurfaceTypeGet", ctx, show_surface(surface), out(type, "type"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  int status = 0;
  const int s = index_or_refuse(call, surface, &status);
  if (s < 0) return status;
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

}  // namespace tevhost::api
