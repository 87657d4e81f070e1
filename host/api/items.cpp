// Host functions of model items, features and geometry items: the visit
// of a feature's items, a feature's type, the conversions from an item to
// its edge, surface and feature, an item's data record and its name.
#include <string>
#include <vector>

#include "api/api.h"
#include "api/args.h"
#include "api/records.h"

namespace tevhost::api {

// Visits the feature's surfaces or edges in the order the feature stores them, passing each to
// visit_one together with the filter and the action. The first nonzero status ends the visit and
// becomes the result, so 0 means every item was visited. The checks run in a fixed order: context,
// null feature, feature of the model, null action, then item type. So a null action given with a
// foreign feature is reported as the foreign feature.
int TevFeatureGeomitemVisit(TevWord ctx, TevFeature* feature, int item_type, TevGeomitemAction action,
                            TevGeomitemFilter filter, void* app_data) {
  Call call("TevFeatureGeomitemVisit", ctx, show_item(feature), item_type, show_function(action),
            show_function(filter), static_cast<const void*>(app_data));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (feature == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the feature is null");
  Model::ItemRef ref = model().item_of(*feature);
  if (ref.kind != Model::ItemKind::kFeature)
    return call.fail(TEV_TK_BAD_INPUTS, "the item is not a feature of the host's model");
  if (action == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the action is null");
  const Feature& f = model().features[ref.index];
  const std::vector<int>* items = nullptr;
  Model::ItemKind kind = Model::ItemKind::kNone;
  // Each comma expression sets both the list and the item kind. Any other item_type leaves items
  // null and is refused with its number shown.
  if (item_type == TEV_ITEM_SURFACE) items = &f.surfaces, kind = Model::ItemKind::kSurface;
  if (item_type == TEV_ITEM_EDGE) items = &f.edges, kind = Model::ItemKind::kEdge;
  if (items == nullptr)
    return call.fail(TEV_TK_BAD_INPUTS,
                     "the host visits geometry items of type 5 (surfaces) and 6 (edges), not " +
                         std::to_string(item_type));
  Host& host = call.host();
  for (int index : *items) {
    // Each item is built anew for its index and passed by address, so it lasts only for this one
    // visit.
    TevGeomitem item = model().item(kind, index);
    int status =
        visit_one(host, "TevFeatureGeomitemVisit", filter, action, &item, app_data, show_item(&item).text);
    if (status != 0) return call.result(status);
  }
  return call.result(0);
}

// Only a feature of the host's model answers: its stored type is written out and shown in the
// result.
int TevFeatureTypeGet(TevWord ctx, TevFeature* feature, int* type) {
  Call call("TevFeatureTypeGet", ctx, show_item(feature), out(type, "type"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (feature == nullptr || type == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "an address is null");
  Model::ItemRef ref = model().item_of(*feature);
  if (ref.kind != Model::ItemKind::kFeature)
    return call.fail(TEV_TK_BAD_INPUTS, "the item is not a feature of the host's model");
  *type = model().features[ref.index].type;
  return call.result(0, "type=" + std::to_string(*type));
}

// Only an item that names an edge of the model gives an edge handle. A surface, a feature or a
// foreign item is refused with TEV_TK_BAD_INPUTS.
int TevGeomitemToEdge(TevWord ctx, TevGeomitem* item, TevEdge* edge) {
  Call call("TevGeomitemToEdge", ctx, show_item(item), out(edge, "edge"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (item == nullptr || edge == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "an address is null");
  Model::ItemRef ref = model().item_of(*item);
  if (ref.kind != Model::ItemKind::kEdge)
    return call.fail(TEV_TK_BAD_INPUTS, "the item is not an edge of the host's model");
  *edge = model().edge_handle(ref.index);
  return call.result(0, "edge=" + model().edges[ref.index].name);
}

// Same as TevGeomitemToEdge, but for surfaces: only a surface of the model gives a surface handle.
int TevGeomitemToSurface(TevWord ctx, TevGeomitem* item, TevSurface* surface) {
  Call call("TevGeomitemToSurface", ctx, show_item(item), out(surface, "surface"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (item == nullptr || surface == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "an address is null");
  Model::ItemRef ref = model().item_of(*item);
  if (ref.kind != Model::ItemKind::kSurface)
    return call.fail(TEV_TK_BAD_INPUTS, "the item is not a surface of the host's model");
  *surface = model().surface_handle(ref.index);
  return call.result(0, "surface=" + model().surfaces[ref.index].name);
}

// A surface or an edge gives the feature it belongs to, and a feature gives itself. The feature is
// then written as an item of kind kFeature and shown in the result.
int TevGeomitemFeatureGet(TevWord ctx, TevGeomitem* item, TevFeature* feature) {
  Call call("TevGeomitemFeatureGet", ctx, show_item(item), out(feature, "feature"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (item == nullptr || feature == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "an address is null");
  Model::ItemRef ref = model().item_of(*item);
  int f = -1;
  switch (ref.kind) {
    case Model::ItemKind::kSurface:
      f = model().surfaces[ref.index].feature;
      break;
    case Model::ItemKind::kEdge:
      f = model().edges[ref.index].feature;
      if (f < 0) return call.result(TEV_TK_E_NOT_FOUND);  // an edge of no surface
      break;
    case Model::ItemKind::kFeature:
      f = ref.index;
      break;
    case Model::ItemKind::kNone:
      return call.fail(TEV_TK_BAD_INPUTS, "the item is not one of the host's model");
  }
  *feature = model().item(Model::ItemKind::kFeature, f);
  return call.result(0, "feature=" + item_result(*feature));
}

// Records come from the host's records, which are rebuilt with each model. An edge's record is
// shown by the kind name of its curve.
int TevGeomitemdataGet(TevWord ctx, TevGeomitem* item, TevGeomitemdata** data) {
  Call call("TevGeomitemdataGet", ctx, show_item(item), out(data, "data"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (item == nullptr || data == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "an address is null");
  Model::ItemRef ref = model().item_of(*item);
  if (ref.kind == Model::ItemKind::kNone)
    return call.fail(TEV_TK_BAD_INPUTS, "the item is not one of the host's model");
  // A surface or a feature is not bad input: data is set to null and TEV_TK_INVALID_TYPE goes
  // through result, not fail, so no message comes with it.
  if (ref.kind != Model::ItemKind::kEdge) {
    // Only edges have data records (curves) here.
    *data = nullptr;
    return call.result(TEV_TK_INVALID_TYPE);
  }
  *data = call.host().records().edge(model(), ref.index);
  return call.result(0, std::string("data=") + model().edges[ref.index].curve.kind_name() + " record");
}

// The item's label, or else its model name, is written through write_name into the caller's
// buffer, and write_name's status is this call's result.
int TevModelitemNameGet(TevWord ctx, TevModelitem* item, TevName name) {
  Call call("TevModelitemNameGet", ctx, show_item(item), out(name, "name"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (item == nullptr || name == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "an address is null");
  const Model::ItemRef ref = model().item_of(*item);
  std::string label;
  switch (ref.kind) {
    case Model::ItemKind::kFeature:
      label = model().features[ref.index].label;
      break;
    case Model::ItemKind::kSurface:
      label = model().surfaces[ref.index].label;
      break;
    case Model::ItemKind::kEdge:
      label = model().edges[ref.index].label;
      break;
    case Model::ItemKind::kNone:
      return call.fail(TEV_TK_BAD_INPUTS, "the item is not one of the host's model");
  }
  // An item without a label goes by its name in the model: "F2".
  return write_name(call, label.empty() ? model().item_name(ref) : label, name);
}

}  // namespace tevhost::api
