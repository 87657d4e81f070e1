// Host functions of edges and contours: identifiers, model items, lengths,
// and where a contour lies on its surface.
#include <string>

#include "api/api.h"
#include "api/args.h"
#include "api/measure.h"
#include "base/text_util.h"

namespace tevhost::api {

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

int TevContourTraversalGet(TevWord ctx, TevContour contour, int* traversal) {
  Call call("TevContourTraversalGet", ctx, show_contour(contour), out(traversal, "traversal"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  int status = 0;
  const int c = index_or_refuse(call, contour, &status);
  if (c < 0) return status;
  if (traversal == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the output address is null");
  // A surface lists its outer contour first.
  const bool outer = model().surfaces[model().contours[c].surface].contours.front() == c;
  *traversal = outer ? TEV_CONTOUR_OUTER : TEV_CONTOUR_INNER;
  return call.result(0, "traversal=" + std::to_string(*traversal) + (outer ? " (outer)" : " (inner)"));
}

}  // namespace tevhost::api
