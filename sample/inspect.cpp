// The inspection commands of the sample menu: holes, arc data, the
// neighbours of a hole, and the tessellation of a surface's edges.
#include <cstdio>

#include "sample/failure.h"
#include "sample/sample.h"


// Visits every solid feature of the current model: the filter lets only hole features through and
// the action highlights each one. The visit's status is dropped, so the command returns 0 whenever
// nothing throws.
extern "C" int highlight_holes(TevWord, TevWord) {
  return sample_guard([] {
    sample_prompt("HoleHLT");
    TevMdl model = nullptr;
    TevMdlCurrentGet(&model);
    TevSolidFeatVisit(model, highlight_feature, filter_hole_features, nullptr);
    return 0;
  });
}

extern "C" TevStatus filter_hole_features(TevFeature* feature, void*) {
  return sample_guard([&] {
    int type = 0;
    TevStatus status = TevFeatureTypeGet(feature, &type);
    // A failed type lookup hands the host's status back to the visit. Otherwise a hole gives 0 and
    // any other feature gives TEV_TK_CONTINUE.
    if (status != 0) return status;
    return type == TEV_FEAT_HOLE ? 0 : TEV_TK_CONTINUE;
  });
}

extern "C" TevStatus highlight_feature(TevFeature* feature, TevStatus, void*) {
  return sample_guard([&] {
    sample_highlight(feature);
    return 0;
  });
}

extern "C" int show_arc_data(TevWord, TevWord) {
  return sample_guard([] {
    MessageFileName file = sample_prompt("SelArc");
    TevSelection first = nullptr;
    TevModelitem item{};
    // A cancelled pick, or one that gave nothing, ends the command with -1 before any message is
    // shown.
    if (sample_pick("edge", &first, &item) != 0) return -1;

    TevEdge edge = nullptr;
    TevGeomitemToEdge(&item, &edge);
    int type = 0;
    TevEdgeTypeGet(edge, &type);
    // Only arcs and full circles have arc data to show. Any other edge gets the MyInvalid message.
    if (type != TEV_CURVE_ARC && type != TEV_CURVE_CIRCLE) {
      TevMessageDisplay(file.get(), "MyInvalid");
      return -1;
    }

    TevGeomitemdata* data = nullptr;
    TevStatus status = TevGeomitemdataGet(&item, &data);
    // Without a curve there is nothing to show.
    if (data == nullptr || data->curve == nullptr) return status != 0 ? status : -1;
    const TevArcdata& arc = data->curve->arc;

    // The message shows the diameter, not the radius: a radius of 5.0 is shown as 10.0. The value
    // goes by address because an 'f' message value is the address of a double.
    double diameter = 2.0 * arc.radius;
    TevMessageDisplay(file.get(), "Dia", &diameter);
    TevMessageDisplay(file.get(), "DoubleVal", &arc.start_angle);
    TevMessageDisplay(file.get(), "DoubleVector", &arc.vector1[0], &arc.vector1[1], &arc.vector1[2]);
    TevMessageDisplay(file.get(), "DoubleVal", &arc.end_angle);
    TevMessageDisplay(file.get(), "DoubleVector", &arc.vector2[0], &arc.vector2[1], &arc.vector2[2]);
    // The display order is start angle, first axis vector, end angle, second axis vector, centre.
    // The status of the last display becomes the command's result.
    return TevMessageDisplay(file.get(), "ArcCenter", &arc.origin[0], &arc.origin[1], &arc.origin[2]);
  });
}

extern "C" int highlight_hole_neighbours(TevWord, TevWord) {
  return sample_guard([] {
    MessageFileName file = sample_prompt("SelHole");
    TevSelection first = nullptr;
    TevModelitem item{};
    if (sample_pick("feature", &first, &item) != 0) return -1;

    int type = 0;
    TevFeatureTypeGet(&item, &type);
    if (type != TEV_FEAT_HOLE) {
      TevMessageDisplay(file.get(), "Invalid");
      return -1;
    }

    // The hole's id and the current model travel to every edge action. With them, each action can
    // tell the hole's own surfaces from its neighbours.
    HoleRecord hole{item.id, nullptr};
    TevMdlCurrentGet(&hole.model);
    TevFeatureGeomitemVisit(&item, kHoleEdgeItemType, neighbour_edge_action, nullptr, &hole);
    return 0;
  });
}

extern "C" TevStatus neighbour_edge_action(TevGeomitem* item, TevStatus, void* app_data) {
  return sample_guard([&]() -> TevStatus {
    const HoleRecord* hole = static_cast<const HoleRecord*>(app_data);
    if (hole == nullptr) return TEV_TK_BAD_INPUTS;

    TevEdge edge = nullptr;
    TevGeomitemToEdge(item, &edge);
    TevEdge edge1 = nullptr;
    TevEdge edge2 = nullptr;
    TevSurface surfaces[2] = {nullptr, nullptr};
    TevEdgeNeighborsGet(edge, &edge1, &edge2, &surfaces[0], &surfaces[1]);

    // Each edge has two surfaces, one on either side. Every surface whose feature id differs from
    // the hole's is highlighted, so the hole's own walls stay plain. A neighbour that touches
    // several edges of the hole is highlighted once per edge.
    for (TevSurface surface : surfaces) {
      TevModelitem surface_item{};
      TevSurfaceToGeomitem(hole->model, surface, &surface_item);
      TevFeature feature{};
      TevGeomitemFeatureGet(&surface_item, &feature);
      if (feature.id != hole->hole_id) sample_highlight(&surface_item);
    }
    return 0;
  });
}

extern "C" int trace_surface_edges(TevWord, TevWord) {
  return sample_guard([] {
    ContourRecord record{};
    TevSelection first = nullptr;
    if (sample_pick_surface(&record, &first) != 0) return -1;
    double uv[2] = {0.0, 0.0};
    // The parameters of the picked point choose where the surface normal is evaluated. That normal
    // is stored in the record for the edge actions.
    TevSelectionUvParamGet(first, uv);
    TevSurfaceXyzdataEval(record.surface, uv, nullptr, nullptr, nullptr, record.normal);
    return TevSurfaceContourVisit(record.surface, log_contour_action, nullptr, &record);
  });
}

extern "C" TevStatus log_contour_action(TevContour contour, TevStatus, void* app_data) {
  return sample_guard([&]() -> TevStatus {
    const ContourRecord* record = static_cast<const ContourRecord*>(app_data);
    if (record == nullptr) return TEV_TK_BAD_INPUTS;
    // The record goes on to the edge actions, which move the points by its normal.
    return TevContourEdgeVisit(record->surface, contour, log_edge_action, nullptr, app_data);
  });
}

extern "C" TevStatus log_edge_action(TevEdge edge, TevStatus, void* app_data) {
  return sample_guard([&]() -> TevStatus {
    const ContourRecord* record = static_cast<const ContourRecord*>(app_data);
    if (record == nullptr) return TEV_TK_BAD_INPUTS;
    // The log is opened in append mode once per edge, so the points of every edge, and of every
    // run, pile up in the same file.
    std::FILE* log = std::fopen(kLogFile, "a");

    TevPoint3d* points = nullptr;
    TevSurface surfaces[2] = {nullptr, nullptr};
    int count = 0;
    TevEdgeTessellationGet(edge, &points, surfaces, nullptr, nullptr, &count);
    // A missing point array counts as zero points, so nothing is logged or drawn.
    if (points == nullptr) count = 0;

    // The log shows the points as the host gave them; the drawing shows
    // them moved off the surface by twice its normal. A log that cannot be
    // opened, written or closed stops the command, but only once the edge
    // is drawn and its array given back.
    bool logged = log != nullptr;
    for (int i = 0; i < count; ++i) {
      for (int j = 0; j < 3; ++j) {
        if (logged && std::fprintf(log, "Ponit [%d][%d] = %lf\n", i, j, points[i][j]) < 0) logged = false;
      }
      // Each point is moved by twice the normal after it is logged. For example, with normal (0,
      // 0, 1), the point (1, 2, 3) is logged as is and drawn at (1, 2, 5).
      for (int j = 0; j < 3; ++j) points[i][j] += 2.0 * record->normal[j];
    }
    if (log != nullptr && std::fclose(log) != 0) logged = false;

    int previous = 0;
    // The colour that was current before is restored right after the polyline is drawn.
    TevGraphicsColorSet(kPolylineColor, &previous);
    TevGraphicsPolylineDraw(points, count);
    TevGraphicsColorSet(previous, nullptr);
    TevStatus status = TevArrayFree(&points);
    // The throw lets the guard show CantWrite with the log's name and return -1.
    if (!logged) throw FileFailure{kLogFile};
    return status;
  });
}
