// Host functions of contours: the visit of a contour's edges and where
// the contour lies on its surface.
#include <string>
#include <vector>

#include "api/api.h"
#include "api/args.h"

namespace tevhost::api {

// Hands each edge of the contour, in the contour's order, to visit_one along with the filter, the
// action and app_data. The first nonzero status from a visit ends the walk and becomes the call's
// result. A walk that reaches the end returns 0. The contour must lie on the given surface, or the
// call is refused before any callback runs.
int TevContourEdgeVisit(TevWord ctx, TevSurface surface, TevContour contour, TevEdgeAction action,
                        TevEdgeFilter filter, void* app_data) {
  Call call("TevContourEdgeVisit", ctx, show_surface(surface), show_contour(contour), show_function(action),
            show_function(filter), static_cast<const void*>(app_data));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  int status = 0;
  const int s = index_or_refuse(call, surface, &status);
  if (s < 0) return status;
  const int c = index_or_refuse(call, contour, &status);
  if (c < 0) return status;
  if (model().contours[c].surface != s)
    return call.fail(TEV_TK_BAD_INPUTS, "the contour " + model().contours[c].name + " does not bound " +
                                            model().surfaces[s].name);
  if (action == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the action is null");
  Host& host = call.host();
  // A copy of the contour's edge list, so the walk keeps the list it started with whatever the
  // callbacks do.
  const std::vector<int> edges = model().contours[c].edges;
  for (int e : edges) {
    status = visit_one(host, "TevContourEdgeVisit", filter, action, model().edge_handle(e), app_data,
                       model().edges[e].name);
    if (status != 0) return call.result(status);
  }
  return call.result(0);
}

// Writes TEV_CONTOUR_OUTER when the contour is the first one its surface lists, and
// TEV_CONTOUR_INNER otherwise. For a surface listing contours 4 then 7, contour 4 is outer and
// contour 7 is inner.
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
