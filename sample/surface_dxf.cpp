// -ex3: the contour edges of a picked surface as a DXF drawing in
// "demo.dxf", written in three stages: the head, one record per edge
// during the visits, the tail.
#include <string>

#include "sample/dxf.h"
#include "sample/sample.h"

extern "C" int write_surface_dxf(TevWord, TevWord) {
  sample_prompt("SelSurf");
  TevSelection first = nullptr;
  // A cancelled pick leaves an earlier drawing as it was.
  if (sample_pick("surface", &first) != 0) return -1;

  TevModelitem item{};
  TevSelectionModelitemGet(first, &item);
  ContourRecord record{};
  TevGeomitemToSurface(&item, &record.surface);
  TevMdlCurrentGet(&record.model);

  std::string text;
  dxf_head(text);
  record.dxf_started = dxf_write(kDxfFile, DxfStage::kStart, text) == 0;

  TevStatus status = TevSurfaceContourVisit(record.surface, dxf_contour_action, nullptr, &record);

  if (record.dxf_started) {
    text.clear();
    dxf_tail(text);
    dxf_write(kDxfFile, DxfStage::kAdd, text);
  }
  return status;
}

extern "C" TevStatus dxf_contour_action(TevContour contour, TevStatus, void* app_data) {
  ContourRecord* record = static_cast<ContourRecord*>(app_data);
  if (record == nullptr) return TEV_TK_BAD_INPUTS;
  return TevContourEdgeVisit(record->surface, contour, dxf_edge_action, nullptr, record);
}

extern "C" TevStatus dxf_edge_action(TevEdge edge, TevStatus, void* app_data) {
  const ContourRecord* record = static_cast<const ContourRecord*>(app_data);

  int type = 0;
  TevStatus status = TevEdgeTypeGet(edge, &type);
  std::string text;
  if (type == TEV_CURVE_ARC || type == TEV_CURVE_LINE) {
    TevGeomitemdata* data = nullptr;
    status = TevEdgeDataGet(edge, &data);
    if (data != nullptr && data->curve != nullptr) {
      if (type == TEV_CURVE_ARC) {
        dxf_arc_record(text, data->curve->arc);
      } else {
        dxf_line_record(text, data->curve->line);
      }
    }
  }
  // Other edges (circles and splines among them) are left out.
  if (!text.empty() && (record == nullptr || record->dxf_started)) dxf_write(kDxfFile, DxfStage::kAdd, text);
  return status;
}
