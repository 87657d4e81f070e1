// A plug-in written without the client library that goes through the
// model the way the sample's commands do, at start-up, calling the host
// functions through the entry table with the context word first:
// highlights the holes, then the surfaces beside the hole's edges, shows
// an arc's record, logs and draws the tessellation of the top face's
// edges and releases every array. With the base directory "leak" it keeps
// one array, and "misuse" makes it release an array twice and free
// selections it does not own.
#include <cstdio>
#include <cstring>

#include "plugin_entry.h"
#include "tev/tev_host.h"
#include "tev/tev_status.h"
#include "tev/tev_types.h"

namespace {

// Set once by user_initialize_plus before any host call; every HOST lookup and every callback
// below reads them, so no callback can run before the entry point has stored the table and context
// word.
const HostEntry* g_table = nullptr;
int g_count = 0;
TevWord g_ctx = 0;

template <typename F>
F entry(const char* name) {
  return testplugin::find_entry<F>(g_table, g_count, name, "geom");
}

// The macro appends "_v" to the bare name, so HOST(TevSelectionAlloc, T) looks up
// "TevSelectionAlloc_v" and casts it to T; the call's arguments follow the macro, with the context
// word first.
#define HOST(name, type) entry<type>(#name "_v")

// Builds a one-item selection, highlights it with the value 8 and frees it again, so each
// highlight leaves no selection behind; the statuses of all three calls are ignored.
void highlight(TevModelitem* item) {
  TevSelection selection = nullptr;
  HOST(TevSelectionAlloc, int (*)(TevWord, void*, TevModelitem*, TevSelection*))
  (g_ctx, nullptr, item, &selection);
  HOST(TevSelectionHighlight, int (*)(TevWord, TevSelection, int))(g_ctx, selection, 8);
  HOST(TevSelectionFree, int (*)(TevWord, TevSelection*))(g_ctx, &selection);
}

int type_of(TevFeature* feature) {
  // Stays 0 if the host does not write a type, so a failed lookup reads as a non-hole.
  int type = 0;
  HOST(TevFeatureTypeGet, int (*)(TevWord, TevFeature*, int*))(g_ctx, feature, &type);
  return type;
}

// The visit in user_initialize_plus passes &g_count as data, and the message flags any other
// pointer. Hole features get 0 and go on to hole_action; every other feature gets TEV_TK_CONTINUE
// instead.
TevStatus hole_filter(TevFeature* feature, void* data) {
  if (data != &g_count) std::printf("geom: the filter got other application data\n");
  return type_of(feature) == TEV_FEAT_HOLE ? 0 : TEV_TK_CONTINUE;
}

TevStatus hole_action(TevFeature* feature, TevStatus, void* data) {
  if (data != &g_count) std::printf("geom: the action got other application data\n");
  highlight(feature);
  return 0;
}

// Handed to neighbour_action through the visit's data pointer; it points at a local of
// user_initialize_plus and is only valid during that visit.
struct HoleRecord {
  int id;
  TevMdl model;
};

// For one edge of the hole, fetches both surfaces beside it, maps each back to an item of the
// hole's model and finds its feature; only surfaces owned by a different feature are highlighted,
// so the hole's own faces stay plain. The neighbouring edges e1 and e2 are fetched but not used.
TevStatus neighbour_action(TevGeomitem* item, TevStatus, void* data) {
  const HoleRecord* hole = static_cast<const HoleRecord*>(data);
  TevEdge edge = nullptr;
  HOST(TevGeomitemToEdge, int (*)(TevWord, TevGeomitem*, TevEdge*))(g_ctx, item, &edge);
  TevEdge e1 = nullptr, e2 = nullptr;
  TevSurface sides[2] = {nullptr, nullptr};
  HOST(TevEdgeNeighborsGet, int (*)(TevWord, TevEdge, TevEdge*, TevEdge*, TevSurface*, TevSurface*))
  (g_ctx, edge, &e1, &e2, &sides[0], &sides[1]);
  for (TevSurface side : sides) {
    TevModelitem surface{};
    HOST(TevSurfaceToGeomitem, int (*)(TevWord, TevMdl, TevSurface, TevGeomitem*))
    (g_ctx, hole->model, side, &surface);
    TevFeature feature{};
    HOST(TevGeomitemFeatureGet, int (*)(TevWord, TevGeomitem*, TevFeature*))(g_ctx, &surface, &feature);
    if (feature.id != hole->id) highlight(&surface);
  }
  return 0;
}

bool g_leak = false;
int g_edges = 0;

// Draws the edge's tessellation in colour 9 and restores the previous colour afterwards. The
// counter only advances when g_leak is set, because && stops at false, so only in that mode the
// second edge returns before its array is freed.
TevStatus edge_action(TevEdge edge, TevStatus, void*) {
  TevPoint3d* points = nullptr;
  TevSurface sides[2] = {nullptr, nullptr};
  int count = 0;
  HOST(TevEdgeTessellationGet, int (*)(TevWord, TevEdge, TevPoint3d**, TevSurface*, void*, void*, int*))
  (g_ctx, edge, &points, sides, nullptr, nullptr, &count);
  int previous = 0;
  HOST(TevGraphicsColorSet, int (*)(TevWord, int, int*))(g_ctx, 9, &previous);
  HOST(TevGraphicsPolylineDraw, void (*)(TevWord, TevPoint3d*, int))(g_ctx, points, count);
  HOST(TevGraphicsColorSet, int (*)(TevWord, int, int*))(g_ctx, previous, nullptr);
  if (g_leak && ++g_edges == 2) return 0;  // keeps the second edge's array
  // The release status becomes the action's status for the contour visit.
  return HOST(TevArrayFree, int (*)(TevWord, void*))(g_ctx, &points);
}

TevStatus contour_action(TevContour contour, TevStatus, void* data) {
  // The data is &top from the contour visit in user_initialize_plus, so the surface is the one
  // whose contours are being walked.
  TevSurface surface = *static_cast<TevSurface*>(data);
  return HOST(TevContourEdgeVisit, int (*)(TevWord, TevSurface, TevContour, TevEdgeAction, TevEdgeFilter,
                                           void*))(g_ctx, surface, contour, edge_action, nullptr, nullptr);
}

}  // namespace

extern "C" TEV_EXPORT int user_initialize_plus(TevWord, TevWord, const char*, const char*, TevWord, TevWchar*,
                                               const char* base_directory, TevWord, const char*,
                                               TevWord host_context, TevWord, const HostEntry* entry_table,
                                               int entry_count, int) {
  g_table = entry_table;
  g_count = entry_count;
  g_ctx = host_context;
  // Both comparisons need a non-null base directory.
  g_leak = std::strcmp(base_directory, "leak") == 0;
  bool misuse = std::strcmp(base_directory, "misuse") == 0;
  // Gives up with -1 before touching the model if the host returns 0 for the version info.
  if (HOST(tevdev_pass_version_info, int (*)(TevWord, int))(g_ctx, 211999430) == 0) return -1;

  TevMdl model = nullptr;
  HOST(TevMdlCurrentGet, int (*)(TevWord, TevMdl*))(g_ctx, &model);
  int status = HOST(TevSolidFeatVisit, int (*)(TevWord, TevMdl, TevFeatureAction, TevFeatureFilter, void*))(
      g_ctx, model, hole_action, hole_filter, &g_count);
  std::printf("geom: hole visit %d\n", status);

  // The hole is the second feature of the demo part.
  TevFeature hole{TEV_ITEM_FEATURE, 2, model};
  HoleRecord record{hole.id, model};
  status = HOST(TevFeatureGeomitemVisit,
                int (*)(TevWord, TevFeature*, int, TevGeomitemAction, TevGeomitemFilter, void*))(
      g_ctx, &hole, TEV_ITEM_EDGE, neighbour_action, nullptr, &record);
  std::printf("geom: neighbour visit %d\n", status);

  // The first edge of the hole: its arc record.
  TevGeomitem rim{TEV_ITEM_EDGE, 0, model};
  // Receives the first surface beside the rim edge and is used by the evaluation and the contour
  // visit below; it stays null if any lookup on the way fails.
  TevSurface top = nullptr;
  {
    TevEdge edge = nullptr, e1 = nullptr, e2 = nullptr;
    TevSurface s2 = nullptr;
    // Edge identifiers follow the features and surfaces: E22 of the demo
    // part is 4 + 10 + 22.
    rim.id = 36;
    HOST(TevGeomitemToEdge, int (*)(TevWord, TevGeomitem*, TevEdge*))(g_ctx, &rim, &edge);
    TevGeomitemdata* data = nullptr;
    HOST(TevEdgeDataGet, int (*)(TevWord, TevEdge, TevGeomitemdata**))(g_ctx, edge, &data);
    // Only an edge whose record has a curve gets printed; the record itself is not released here.
    if (data != nullptr && data->curve != nullptr)
      std::printf("geom: arc centre %g %g %g radius %g from %g to %g\n", data->curve->arc.origin[0],
                  data->curve->arc.origin[1], data->curve->arc.origin[2], data->curve->arc.radius,
                  data->curve->arc.start_angle, data->curve->arc.end_angle);
    HOST(TevEdgeNeighborsGet, int (*)(TevWord, TevEdge, TevEdge*, TevEdge*, TevSurface*, TevSurface*))
    (g_ctx, edge, &e1, &e2, &top, &s2);
  }
  // Evaluates the top surface at parameters (50, 40) and asks only for the normal; the other
  // outputs are passed as null.
  double uv[2] = {50, 40};
  double normal[3] = {0, 0, 0};
  HOST(TevSurfaceXyzdataEval, int (*)(TevWord, TevSurface, double*, double*, double*, double*, double*))
  (g_ctx, top, uv, nullptr, nullptr, nullptr, normal);
  std::printf("geom: normal %g %g %g\n", normal[0], normal[1], normal[2]);
  status = HOST(TevSurfaceContourVisit, int (*)(TevWord, TevSurface, TevContourAction, TevContourFilter,
                                                void*))(g_ctx, top, contour_action, nullptr, &top);
  std::printf("geom: contour visit %d\n", status);

  // Frees the same tessellation array through two pointers, then a stack array the host never
  // handed out, and prints each status so the transcript shows how the host answered.
  if (misuse) {
    TevPoint3d* points = nullptr;
    int count = 0;
    TevEdge edge = nullptr;
    HOST(TevGeomitemToEdge, int (*)(TevWord, TevGeomitem*, TevEdge*))(g_ctx, &rim, &edge);
    HOST(TevEdgeTessellationGet, int (*)(TevWord, TevEdge, TevPoint3d**, TevSurface*, void*, void*, int*))
    (g_ctx, edge, &points, nullptr, nullptr, nullptr, &count);
    TevPoint3d* copy = points;
    auto array_free = HOST(TevArrayFree, int (*)(TevWord, void*));
    int first = array_free(g_ctx, &points);
    int second = array_free(g_ctx, &copy);
    TevPoint3d mine[1] = {};
    TevPoint3d* foreign = mine;
    int third = array_free(g_ctx, &foreign);
    std::printf("geom: released %d, again %d, foreign %d\n", first, second, third);
    TevSelection* picked = nullptr;
    int picks = 0;
    // The picked array is not freed after the pick, and only the status is printed.
    int pick =
        HOST(TevSelect, int (*)(TevWord, const char*, int, void*, void*, void*, void*, TevSelection**, int*))(
            g_ctx, "vertex", 1, nullptr, nullptr, nullptr, nullptr, &picked, &picks);
    std::printf("geom: pick of vertices %d\n", pick);
  }
  return 0;
}

// The status returned is printf's count of characters written.
extern "C" TEV_EXPORT int user_terminate_plus(void) { return std::printf("geom END\n"); }
