// Host functions of edges: identifiers, model items, kinds, curve
// records, lengths, the neighbours on either side, and tessellation.
#include <string>
#include <vector>

#include "api/api.h"
#include "api/args.h"
#include "api/records.h"
#include "base/text_util.h"
#include "model/measure.h"
#include "view/display.h"

namespace tevhost::api {

// Every function here keeps one order. Call records the entry for the trace, and a bad context
// word ends the call with TEV_TK_BAD_CONTEXT. index_or_refuse then turns the handle into a model
// index; on a negative index the refusal's status is already in status and is returned as is. A
// null output address is refused before anything is written.
int TevEdgeIdGet(TevWord ctx, TevEdge edge, int* id) {
  Call call("TevEdgeIdGet", ctx, show_edge(edge), out(id, "id"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  int status = 0;
  const int e = index_or_refuse(call, edge, &status);
  if (e < 0) return status;
  if (id == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the output address is null");
  *id = model().edges[e].id;
  return call.result(0, "id=" + std::to_string(*id));
}

// The model handle must be the host's own. The item is built by Model::item with the edge kind and
// the edge's index, and the trace shows its type, its id and the edge's name.
int TevEdgeToGeomitem(TevWord ctx, TevMdl solid, TevEdge edge, TevGeomitem* item) {
  Call call("TevEdgeToGeomitem", ctx, show_model(solid), show_edge(edge), out(item, "item"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (solid != model().handle()) return call.fail(TEV_TK_BAD_INPUTS, "the model is not the host's model");
  int status = 0;
  const int e = index_or_refuse(call, edge, &status);
  if (e < 0) return status;
  if (item == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the output address is null");
  *item = model().item(Model::ItemKind::kEdge, e);
  return call.result(0, "item={" + std::to_string(item->type) + ", " + std::to_string(item->id) + "} " +
                            model().edges[e].name);
}

int TevEdgeTypeGet(TevWord ctx, TevEdge edge, int* type) {
  Call call("TevEdgeTypeGet", ctx, show_edge(edge), out(type, "type"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  int status = 0;
  const int e = index_or_refuse(call, edge, &status);
  if (e < 0) return status;
  if (type == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the output address is null");
  *type = static_cast<int>(model().edges[e].curve.kind);
  return call.result(0, "type=" + std::to_string(*type));
}

int TevEdgeLengthEval(TevWord ctx, TevEdge edge, double* length) {
  Call call("TevEdgeLengthEval", ctx, show_edge(edge), out(length, "length"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  int status = 0;
  const int e = index_or_refuse(call, edge, &status);
  if (e < 0) return status;
  if (length == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the output address is null");
  *length = curve_length(model().edges[e].curve);
  return call.result(0, "length=" + num(*length));
}

int TevEdgeDataGet(TevWord ctx, TevEdge edge, TevGeomitemdata** data) {
  Call call("TevEdgeDataGet", ctx, show_edge(edge), out(data, "data"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  int status = 0;
  const int e = index_or_refuse(call, edge, &status);
  if (e < 0) return status;
  if (data == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the output address is null");
  *data = call.host().records().edge(model(), e);
  return call.result(0, std::string("data=") + model().edges[e].curve.kind_name() + " record");
}

// The edge has two sides, each with a surface and a contour. Outputs given as null are skipped, so
// a caller may ask for any subset of them. A side without a surface, or whose contour does not
// list the edge, leaves its outputs null.
int TevEdgeNeighborsGet(TevWord ctx, TevEdge edge, TevEdge* edge1, TevEdge* edge2, TevSurface* surface1,
                        TevSurface* surface2) {
  Call call("TevEdgeNeighborsGet", ctx, show_edge(edge), out(edge1, "edge1"), out(edge2, "edge2"),
            out(surface1, "surface1"), out(surface2, "surface2"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  int status = 0;
  const int e = index_or_refuse(call, edge, &status);
  if (e < 0) return status;
  const Edge& ed = model().edges[e];
  // On each side: the surface, and the edge that follows this one in that
  // side's contour. Outputs given as null are left out.
  TevEdge next[2] = {nullptr, nullptr};
  TevSurface side[2] = {nullptr, nullptr};
  std::string text;
  for (int k = 0; k < 2; ++k) {
    // A negative surface index marks a side with no surface; its neighbour edge and surface both
    // stay null.
    if (ed.surfaces[k] < 0) continue;
    side[k] = model().surface_handle(ed.surfaces[k]);
    const std::vector<int>& loop = model().contours[ed.contours[k]].edges;
    for (size_t i = 0; i < loop.size(); ++i)
      if (loop[i] == e) {
        // Wraps round the contour. For a contour of edges 3, 8, 5 and e = 5 at i = 2, (2 + 1) % 3
        // = 0, so edge 3 follows.
        next[k] = model().edge_handle(loop[(i + 1) % loop.size()]);
        break;
      }
  }
  if (edge1) *edge1 = next[0];
  if (edge2) *edge2 = next[1];
  if (surface1) *surface1 = side[0];
  if (surface2) *surface2 = side[1];
  // show_edge and show_surface show a null side as "null", so an edge with a surface on one side
  // only traces as, for example, "edges=e2, null".
  return call.result(0, "edges=" + show_edge(next[0]).text + ", " + show_edge(next[1]).text +
                            " surfaces=" + show_surface(side[0]).text + ", " + show_surface(side[1]).text);
}

// Copies the edge's points into a new array from the display and hands out its address and count.
// TevArrayFree releases such arrays, and TevArraySizeGet reports their size. The surfaces and uv
// outputs are optional; the points and count outputs are not.
int TevEdgeTessellationGet(TevWord ctx, TevEdge edge, TevPoint3d** points, TevSurface surfaces[2],
                           void* uv_points1, void* uv_points2, int* count) {
  Call call("TevEdgeTessellationGet", ctx, show_edge(edge), out(points, "points"), out(surfaces, "surfaces"),
            out(uv_points1, "uv1"), out(uv_points2, "uv2"), out(count, "count"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  int status = 0;
  const int e = index_or_refuse(call, edge, &status);
  if (e < 0) return status;
  if (points == nullptr || count == nullptr)
    return call.fail(TEV_TK_BAD_INPUTS, "the address of the points or of the count is null");
  const Edge& ed = model().edges[e];
  std::vector<Vec3> p = ed.points();
  Display& display = call.host().display();
  TevPoint3d* array = display.new_point_array(
      p, "array " + std::to_string(display.arrays_given() + 1) + ", the tessellation of " + ed.name);
  // On a null array the call fails with TEV_TK_OUT_OF_MEMORY and none of the caller's outputs are
  // written.
  if (array == nullptr)
    return call.fail(TEV_TK_OUT_OF_MEMORY, "the host has no memory for the " + std::to_string(p.size()) +
                                                " points; nothing handed out");
  *points = array;
  *count = static_cast<int>(p.size());
  // A side with no surface (a negative index) is written as null.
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

}  // namespace tevhost::api
