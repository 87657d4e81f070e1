// Host functions of the model's geometry: the current model, visits of
// features, geometry items, contours and edges, type codes, conversions
// between items, curve records, neighbours, surface evaluation,
// tessellation arrays, and drawing.
#include <cstring>
#include <string>

#include "api/api.h"
#include "api/args.h"
#include "base/plugin_memory.h"
#include "base/text_util.h"

namespace tevhost {

// The trace shows a handle by what the model knows of it: null as "null", a known surface, edge or
// contour by its name, and a handle the model does not know with "?" before its kind, such as
// "?edge".
Shown show_model(TevMdl m) {
  if (m == nullptr) return {"null"};
  return {m == model().handle() ? "model" : "?model"};
}
Shown show_surface(TevSurface s) {
  if (s == nullptr) return {"null"};
  int i = model().surface_index(s);
  return {i < 0 ? "?surface" : model().surfaces[i].name};
}
Shown show_edge(TevEdge e) {
  if (e == nullptr) return {"null"};
  int i = model().edge_index(e);
  return {i < 0 ? "?edge" : model().edges[i].name};
}
Shown show_contour(TevContour c) {
  if (c == nullptr) return {"null"};
  int i = model().contour_index(c);
  return {i < 0 ? "?contour" : model().contours[i].name};
}
// Shows the item's type, id and owner. The name of the matching model item is added only when
// item_of finds one, so an unknown item shows its three fields alone.
Shown show_item(const TevModelitem* item) {
  if (item == nullptr) return {"null"};
  Model::ItemRef ref = model().item_of(*item);
  std::string text = "&{" + std::to_string(item->type) + ", " + std::to_string(item->id) + ", " +
                     show_model(item->owner).text + "}";
  if (ref.kind != Model::ItemKind::kNone) text += " " + model().item_name(ref);
  return {text};
}
// Function pointers are described by the current host, so callbacks show the same way throughout
// the trace.
Shown show_function(const void* function) { return {current_host().describe(function)}; }

namespace {

// Writes status only for a negative index, recording the failure then. It returns the index
// unchanged, so callers test for a negative result and return *status.
int index_or_refuse(Call& call, int index, const char* what, int* status) {
  if (index < 0)
    *status = call.fail(TEV_TK_BAD_INPUTS, std::string("the ") + what + " is not one of the host's model");
  return index;
}

}  // namespace

// Each overload looks up its kind of handle in the model, and the refusal names that kind: "the
// surface is not one of the host's model".
int index_or_refuse(Call& call, TevSurface surface, int* status) {
  return index_or_refuse(call, model().surface_index(surface), "surface", status);
}
int index_or_refuse(Call& call, TevEdge edge, int* status) {
  return index_or_refuse(call, model().edge_index(edge), "edge", status);
}
int index_or_refuse(Call& call, TevContour contour, int* status) {
  return index_or_refuse(call, model().contour_index(contour), "contour", status);
}

namespace {

// Result text for an item: "{type, id}" followed by the model's name for the item that item_of
// finds.
std::string item_result(const TevModelitem& item) {
  Model::ItemRef ref = model().item_of(item);
  return "{" + std::to_string(item.type) + ", " + std::to_string(item.id) + "} " + model().item_name(ref);
}

}  // namespace

namespace api {

// Writes the handle of the host's model, and the trace shows the model's quoted name.
int TevMdlCurrentGet(TevWord ctx, TevMdl* out_model) {
  Call call("TevMdlCurrentGet", ctx, out(out_model, "model"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (out_model == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the output address is null");
  *out_model = model().handle();
  return call.result(0, "model=" + quoted(model().name));
}

// Visits the model's features in list order. Each step builds a feature item and hands its address
// to visit_one with the filter and action. The first nonzero status ends the visit and is
// returned; otherwise the result is 0.
int TevSolidFeatVisit(TevWord ctx, TevMdl solid, TevFeatureAction action, TevFeatureFilter filter,
                      void* app_data) {
  Call call("TevSolidFeatVisit", ctx, show_model(solid), show_function(action), show_function(filter),
            static_cast<const void*>(app_data));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (solid != model().handle()) return call.fail(TEV_TK_BAD_INPUTS, "the model is not the host's model");
  if (action == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the action is null");
  Host& host = call.host();
  for (size_t i = 0; i < model().features.size(); ++i) {
    // The item is rebuilt each step. The address the callbacks get refers to this loop's local,
    // which holds the next feature on the following step.
    TevFeature feature = model().item(Model::ItemKind::kFeature, static_cast<int>(i));
    int status =
        visit_one(host, "TevSolidFeatVisit", filter, action, &feature, app_data, show_item(&feature).text);
    if (status != 0) return call.result(status);
  }
  return call.result(0);
}

int TevFeatureGeomitemVisit(TevWord ctx, TevFeature* feature, int item_type, TevGeomitemAction action,
                            TevGeomitemFilter filter, void* app_data) {
  // The feature must be one item_of maps to a feature of the model. Any other item, including a
  // surface or an edge item, is refused.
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
  // The comma operator keeps both assignments under the one if: an item type of surfaces picks the
  // feature's surface list and the surface kind together.
  if (item_type == TEV_ITEM_SURFACE) items = &f.surfaces, kind = Model::ItemKind::kSurface;
  if (item_type == TEV_ITEM_EDGE) items = &f.edges, kind = Model::ItemKind::kEdge;
  // Only surfaces (5) and edges (6) are visited. Any other type is refused with its number, for
  // example "not 3".
  if (items == nullptr)
    return call.fail(TEV_TK_BAD_INPUTS,
                     "the host visits geometry items of type 5 (surfaces) and 6 (edges), not " +
                         std::to_string(item_type));
  Host& host = call.host();
  for (int index : *items) {
    TevGeomitem item = model().item(kind, index);
    int status =
        visit_one(host, "TevFeatureGeomitemVisit", filter, action, &item, app_data, show_item(&item).text);
    if (status != 0) return call.result(status);
  }
  return call.result(0);
}

// Visits the surface's contours in the order the surface lists them. The first contour listed is
// the outer one, as TevContourTraversalGet reads it. A nonzero status from a visit ends the walk
// and is returned.
int TevSurfaceContourVisit(TevWord ctx, TevSurface surface, TevContourAction action, TevContourFilter filter,
                           void* app_data) {
  Call call("TevSurfaceContourVisit", ctx, show_surface(surface), show_function(action),
            show_function(filter), static_cast<const void*>(app_data));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  // The surface is looked up and refused directly here, with the same text index_or_refuse would
  // give.
  int s = model().surface_index(surface);
  if (s < 0) return call.fail(TEV_TK_BAD_INPUTS, "the surface is not one of the host's model");
  if (action == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the action is null");
  Host& host = call.host();
  // A copy: the list stays as it is whatever the callbacks do.
  const std::vector<int> contours = model().surfaces[s].contours;
  for (int c : contours) {
    TevContour contour = model().contour_handle(c);
    int status = visit_one(host, "TevSurfaceContourVisit", filter, action, contour, app_data,
                           model().contours[c].name);
    if (status != 0) return call.result(status);
  }
  return call.result(0);
}

// Same walk as in contours.cpp: each edge of the contour, from a copy of its list, goes through
// visit_one, and the first nonzero status is returned.
int TevContourEdgeVisit(TevWord ctx, TevSurface surface, TevContour contour, TevEdgeAction action,
                        TevEdgeFilter filter, void* app_data) {
  Call call("TevContourEdgeVisit", ctx, show_surface(surface), show_contour(contour), show_function(action),
            show_function(filter), static_cast<const void*>(app_data));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  int s = model().surface_index(surface);
  int c = model().contour_index(contour);
  // The surface is checked before the contour, so a call with both unknown names only the surface.
  if (s < 0) return call.fail(TEV_TK_BAD_INPUTS, "the surface is not one of the host's model");
  if (c < 0) return call.fail(TEV_TK_BAD_INPUTS, "the contour is not one of the host's model");
  // A contour known to the model but lying on another surface is refused, and the refusal names
  // both the contour and the surface.
  if (model().contours[c].surface != s)
    return call.fail(TEV_TK_BAD_INPUTS, "the contour " + model().contours[c].name + " does not bound " +
                                            model().surfaces[s].name);
  if (action == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the action is null");
  Host& host = call.host();
  const std::vector<int> edges = model().contours[c].edges;
  for (int e : edges) {
    int status = visit_one(host, "TevContourEdgeVisit", filter, action, model().edge_handle(e), app_data,
                           model().edges[e].name);
    if (status != 0) return call.result(status);
  }
  return call.result(0);
}

// Writes the type stored with the feature in the model. Both addresses are checked before the item
// is looked up, so a null type address is refused even for a valid feature.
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

int TevEdgeTypeGet(TevWord ctx, TevEdge edge, int* type) {
  Call call("TevEdgeTypeGet", ctx, show_edge(edge), out(type, "type"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  int e = model().edge_index(edge);
  if (e < 0) return call.fail(TEV_TK_BAD_INPUTS, "the edge is not one of the host's model");
  if (type == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the output address is null");
  *type = static_cast<int>(model().edges[e].curve.kind);
  return call.result(0, "type=" + std::to_string(*type));
}

// Converts a geometry item to an edge handle only when item_of maps it to an edge. Surface and
// feature items are refused with TEV_TK_BAD_INPUTS.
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

// The counterpart of TevGeomitemToEdge for surfaces. The trace shows the surface's name.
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

// Builds the surface's item with the host's model handle, after checking that the model given is
// that handle.
int TevSurfaceToGeomitem(TevWord ctx, TevMdl solid, TevSurface surface, TevGeomitem* item) {
  Call call("TevSurfaceToGeomitem", ctx, show_model(solid), show_surface(surface), out(item, "item"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (solid != model().handle()) return call.fail(TEV_TK_BAD_INPUTS, "the model is not the host's model");
  int s = model().surface_index(surface);
  if (s < 0) return call.fail(TEV_TK_BAD_INPUTS, "the surface is not one of the host's model");
  if (item == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the output address is null");
  *item = model().item(Model::ItemKind::kSurface, s);
  return call.result(0, "item=" + item_result(*item));
}

// Finds the feature an item belongs to. A surface or an edge gives the feature stored with it, and
// a feature item gives itself.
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
      // An edge with a negative feature index belongs to no surface. The call returns
      // TEV_TK_E_NOT_FOUND without a failure note and leaves *feature as it was.
      if (f < 0) return call.result(TEV_TK_E_NOT_FOUND);  // an edge of no surface
      break;
    case Model::ItemKind::kFeature:
      f = ref.index;
      break;
    case Model::ItemKind::kNone:
      // An item that item_of does not map to the model is refused here, so f is set on every path
      // that reaches the write below.
      return call.fail(TEV_TK_BAD_INPUTS, "the item is not one of the host's model");
  }
  *feature = model().item(Model::ItemKind::kFeature, f);
  return call.result(0, "feature=" + item_result(*feature));
}

// Only edges have data records here. Any other known item gets a null record and
// TEV_TK_INVALID_TYPE, and an unknown item is refused.
int TevGeomitemdataGet(TevWord ctx, TevGeomitem* item, TevGeomitemdata** data) {
  Call call("TevGeomitemdataGet", ctx, show_item(item), out(data, "data"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (item == nullptr || data == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "an address is null");
  Model::ItemRef ref = model().item_of(*item);
  if (ref.kind == Model::ItemKind::kNone)
    return call.fail(TEV_TK_BAD_INPUTS, "the item is not one of the host's model");
  if (ref.kind != Model::ItemKind::kEdge) {
    // Only edges have data records (curves) here.
    *data = nullptr;
    return call.result(TEV_TK_INVALID_TYPE);
  }
  *data = call.host().records().edge(model(), ref.index);
  return call.result(0, std::string("data=") + model().edges[ref.index].curve.kind_name() + " record");
}

// Same as the edge lookup in TevGeomitemdataGet, but taking an edge handle rather than an item.
int TevEdgeDataGet(TevWord ctx, TevEdge edge, TevGeomitemdata** data) {
  Call call("TevEdgeDataGet", ctx, show_edge(edge), out(data, "data"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  int e = model().edge_index(edge);
  if (e < 0) return call.fail(TEV_TK_BAD_INPUTS, "the edge is not one of the host's model");
  if (data == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the output address is null");
  *data = call.host().records().edge(model(), e);
  return call.result(0, std::string("data=") + model().edges[e].curve.kind_name() + " record");
}

// As in edges.cpp: for each side with a surface, the edge after this one in that side's contour,
// wrapping to the first. Null outputs are skipped.
int TevEdgeNeighborsGet(TevWord ctx, TevEdge edge, TevEdge* edge1, TevEdge* edge2, TevSurface* surface1,
                        TevSurface* surface2) {
  Call call("TevEdgeNeighborsGet", ctx, show_edge(edge), out(edge1, "edge1"), out(edge2, "edge2"),
            out(surface1, "surface1"), out(surface2, "surface2"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  int e = model().edge_index(edge);
  if (e < 0) return call.fail(TEV_TK_BAD_INPUTS, "the edge is not one of the host's model");
  const Edge& ed = model().edges[e];
  // On each side: the surface, and the edge that follows this one in that
  // side's contour. Outputs given as null are left out.
  TevEdge next[2] = {nullptr, nullptr};
  TevSurface side[2] = {nullptr, nullptr};
  std::string text;
  for (int k = 0; k < 2; ++k) {
    if (ed.surfaces[k] < 0) continue;
    side[k] = model().surface_handle(ed.surfaces[k]);
    const std::vector<int>& loop = model().contours[ed.contours[k]].edges;
    for (size_t i = 0; i < loop.size(); ++i)
      if (loop[i] == e) {
        next[k] = model().edge_handle(loop[(i + 1) % loop.size()]);
        break;
      }
  }
  if (edge1) *edge1 = next[0];
  if (edge2) *edge2 = next[1];
  if (surface1) *surface1 = side[0];
  if (surface2) *surface2 = side[1];
  return call.result(0, "edges=" + show_edge(next[0]).text + ", " + show_edge(next[1]).text +
                            " surfaces=" + show_surface(side[0]).text + ", " + show_surface(side[1]).text);
}

// Evaluates the surface at the (u, v) pair and fills each output the caller passes as non-null.
// deriv1 gets du then dv, and deriv2 gets duu, duv and dvv, one point of three doubles per row.
// Only the parameter pair is required.
int TevSurfaceXyzdataEval(TevWord ctx, TevSurface surface, double uv[2], double xyz[3], double deriv1[2][3],
                          double deriv2[3][3], double normal[3]) {
  Call call("TevSurfaceXyzdataEval", ctx, show_surface(surface),
            uv ? Shown{"(" + num(uv[0]) + ", " + num(uv[1]) + ")"} : Shown{"null"}, out(xyz, "xyz"),
            out(deriv1, "deriv1"), out(deriv2, "deriv2"), out(normal, "normal"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  int s = model().surface_index(surface);
  if (s < 0) return call.fail(TEV_TK_BAD_INPUTS, "the surface is not one of the host's model");
  if (uv == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the parameter pair is null");
  Surface::Eval e = model().evaluate(model().surfaces[s], uv[0], uv[1]);
  // Each output only where the caller asked for it.
  auto put = [](double* to, const Vec3& v) {
    for (int j = 0; j < 3; ++j) to[j] = v[j];
  };
  if (xyz) put(xyz, e.xyz);
  // The comma operators keep every row's write under the one test, so a non-null deriv1 gets both
  // of its rows.
  if (deriv1) put(deriv1[0], e.du), put(deriv1[1], e.dv);
  if (deriv2) put(deriv2[0], e.duu), put(deriv2[1], e.duv), put(deriv2[2], e.dvv);
  if (normal) put(normal, e.normal);
  // The trace reports only xyz and normal, and only when they were asked for. With neither, the
  // result text is empty.
  std::string outputs;
  if (xyz) outputs += "xyz=" + point_text(e.xyz);
  if (normal) outputs += std::string(outputs.empty() ? "" : " ") + "normal=" + point_text(e.normal);
  return call.result(0, outputs);
}

// As in edges.cpp: the edge's points are copied into a new display array; the caller gets its
// address and count, and the uv outputs are set to null.
int TevEdgeTessellationGet(TevWord ctx, TevEdge edge, TevPoint3d** points, TevSurface surfaces[2],
                           void* uv_points1, void* uv_points2, int* count) {
  Call call("TevEdgeTessellationGet", ctx, show_edge(edge), out(points, "points"), out(surfaces, "surfaces"),
            out(uv_points1, "uv1"), out(uv_points2, "uv2"), out(count, "count"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  int e = model().edge_index(edge);
  if (e < 0) return call.fail(TEV_TK_BAD_INPUTS, "the edge is not one of the host's model");
  if (points == nullptr || count == nullptr)
    return call.fail(TEV_TK_BAD_INPUTS, "the address of the points or of the count is null");
  const Edge& ed = model().edges[e];
  std::vector<Vec3> p = ed.points();
  Display& display = call.host().display();
  // The label numbers arrays from one, so with 4 given before, this one is "array 5".
  TevPoint3d* array = display.new_point_array(
      p, "array " + std::to_string(display.arrays_given() + 1) + ", the tessellation of " + ed.name);
  if (array == nullptr)
    return call.fail(TEV_TK_OUT_OF_MEMORY, "the host has no memory for the " + std::to_string(p.size()) +
                                                " points; nothing handed out");
  *points = array;
  *count = static_cast<int>(p.size());
  if (surfaces != nullptr)
    for (int k = 0; k < 2; ++k)
      surfaces[k] = ed.surfaces[k] < 0 ? nullptr : model().surface_handle(ed.surfaces[k]);
  // The host gives no parameter points; the caller's array pointers are
  // cleared so that nothing stale is taken for an array.
  if (uv_points1 != nullptr) *static_cast<void**>(uv_points1) = nullptr;
  if (uv_points2 != nullptr) *static_cast<void**>(uv_points2) = nullptr;
  return call.result(
      0, "count=" + std::to_string(*count) + " (array " + std::to_string(display.arrays_given()) + ")");
}

// Takes the address of the caller's array pointer, not the array itself. On release the pointer is
// set to null, so a second call through the same variable is refused as a null array pointer
// rather than released twice.
int TevArrayFree(TevWord ctx, void* p_array) {
  Call call("TevArrayFree", ctx, out(p_array, "array"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (p_array == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the address of the array pointer is null");
  void** slot = static_cast<void**>(p_array);
  if (*slot == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the array pointer is null");
  std::string what;
  // The display tells apart an array it released now, one it released before, and a pointer it
  // never gave out. Only the first changes anything.
  switch (call.host().display().release_array(*slot, &what)) {
    case Display::Release::kReleased:
      *slot = nullptr;
      return call.result(0, what + " released");
    case Display::Release::kReleasedBefore:
      // The pointer is left as it was, and the call fails.
      return call.fail(TEV_TK_BAD_INPUTS, what + " was released before; not released again");
    case Display::Release::kNotAnArray:
      break;
  }
  return call.fail(TEV_TK_BAD_INPUTS,
                   "the pointer is not the start of an array the host gave out; nothing released");
}

// array_size returns -2 for an array already released, any other negative value for a pointer that
// does not start a host array, and the point count otherwise.
int TevArraySizeGet(TevWord ctx, void* array, int* size) {
  Call call("TevArraySizeGet", ctx, static_cast<const void*>(array), out(size, "size"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (array == nullptr || size == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "an address is null");
  std::string what;
  const int count = call.host().display().array_size(array, &what);
  // -2 is tested first, so a released array gets its own message rather than the general one.
  if (count == -2) return call.fail(TEV_TK_BAD_INPUTS, what + " was released; it has no size");
  if (count < 0)
    return call.fail(TEV_TK_BAD_INPUTS, "the pointer is not the start of an array the host gave out");
  *size = count;
  return call.result(0, "size=" + std::to_string(count) + " (" + what + ")");
}

// The colour is checked with valid_colour before anything changes, so a refused call leaves the
// display's colour as it was. The previous colour is written only when an address is given, but it
// is traced either way.
int TevGraphicsColorSet(TevWord ctx, int color, int* previous) {
  Call call("TevGraphicsColorSet", ctx, color, out(previous, "previous"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (!valid_colour(color)) return call.fail(TEV_TK_BAD_INPUTS, colour_problem(color));
  Display& display = call.host().display();
  int before = display.colour();
  if (previous) *previous = before;
  display.set_colour(color);
  return call.result(0, "previous=" + std::to_string(before));
}

// Returns nothing, so problems are reported as notes in the output and the call ends with done.
// Nothing is drawn on any of them.
void TevGraphicsPolylineDraw(TevWord ctx, TevPoint3d* points, int count) {
  Call call("TevGraphicsPolylineDraw", ctx, static_cast<const void*>(points), count);
  if (!call.ok()) return call.done();
  // More points than any drawing needs is taken for a wrong count rather
  // than read far past the plug-in's array.
  constexpr int kMaxPoints = 1000000;
  // A negative count, more than a million points, or a null array with points to read is rejected.
  // A null array with a count of 0 passes and draws an empty polyline.
  if (count < 0 || count > kMaxPoints || (points == nullptr && count > 0)) {
    call.host().out().note("TevGraphicsPolylineDraw: " + std::to_string(count) +
                           (points == nullptr ? " points at a null address" : " points") + "; nothing drawn");
    return call.done();
  }
  // The whole range of count points must lie in memory the map marks as data before any point is
  // read. For 10 points, that is 10 * sizeof(TevPoint3d) bytes from the array's start.
  if (count > 0 && MemoryMap::current().at(points, sizeof(TevPoint3d) * static_cast<size_t>(count)) !=
                       MemoryMap::Kind::kData) {
    call.host().out().note("TevGraphicsPolylineDraw: the " + std::to_string(count) +
                           " points are not all in memory the host can read; nothing drawn");
    return call.done();
  }
  std::vector<Vec3> p;
  // The trace lists the points of short polylines, of long ones the first.
  constexpr int kTracedPoints = 32;
  std::string text;
  p.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    p.push_back({points[i][0], points[i][1], points[i][2]});
    // Every point is copied for drawing, but the trace text is built only while tracing is on. The
    // suffix below depends on text not being empty, so it too appears only when tracing.
    if (i < kTracedPoints && call.host().out().tracing())
      text += (text.empty() ? "" : " ") + point_text(p.back());
  }
  if (count > kTracedPoints && !text.empty())
    text += " ... (the first " + std::to_string(kTracedPoints) + " of " + std::to_string(count) + ")";
  Display& display = call.host().display();
  // The polyline is drawn in the display's current colour, the one TevGraphicsColorSet last set.
  display.draw_polyline(std::move(p), display.colour());
  call.done(text.empty() ? "" : "points=" + text);
}

}  // namespace api

}  // namespace tevhost
