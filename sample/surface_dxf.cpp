// -ex3: the contour edges of a picked surface as a DXF drawing in
// "demo.dxf", written in three stages: the head, one record per edge
// during the visits, the tail.
#include <string>

#include "sample/dxf.h"
#include "sample/failure.h"
#include "sample/sample.h"

namespace {

// Appends a record or the tail to the drawing.
void add_to_drawing(std::string_view text) {
  if (dxf_write(kDxfFile, DxfStage::kAdd, text) != 0) throw FileFailure{kDxfFile};
}

// The drawing while the command writes it. A drawing that is not finished
// (a stage could not be written, memory ran out) is emptied when the
// command ends, so that no partial drawing is left to be taken for the
// whole; the file itself is kept as the user made it (a link stays a link).
class Drawing {
 public:
  Drawing() = default;
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;
  ~Drawing() {
    if (touched_ && !finished_) dxf_write(kDxfFile, DxfStage::kStart, {});
  }

  void start(std::string_view head) {
    int status = dxf_write(kDxfFile, DxfStage::kStart, head);
    touched_ = status != TEV_TK_CANT_OPEN;
    if (status != 0) throw FileFailure{kDxfFile};
  }
  void finish(std::string_view tail) {
    add_to_drawing(tail);
    finished_ = true;
  }

 private:
  bool touched_ = false;
  bool finished_ = false;
};

}  // namespace

extern "C" int write_surface_dxf(TevWord, TevWord) {
  return sample_guard([] {
    ContourRecord record{};
    TevSelection first = nullptr;
    // A cancelled pick leaves an earlier drawing as it was.
    if (sample_pick_surface(&record, &first) != 0) return -1;
    TevMdlCurrentGet(&record.model);

    // Built before the file is touched: without the memory for it the
    // earlier drawing stays as it was.
    std::string text;
    dxf_head(text);
    Drawing drawing;
    drawing.start(text);

    TevStatus status = TevSurfaceContourVisit(record.surface, dxf_contour_action, nullptr, &record);
    // The record that failed has told the user; the drawing is unfinished.
    if (record.dxf_failed) return -1;

    text.clear();
    dxf_tail(text);
    drawing.finish(text);
    return status;
  });
}

extern "C" TevStatus dxf_contour_action(TevContour contour, TevStatus, void* app_data) {
  return sample_guard([&]() -> TevStatus {
    ContourRecord* record = static_cast<ContourRecord*>(app_data);
    if (record == nullptr) return TEV_TK_BAD_INPUTS;
    return TevContourEdgeVisit(record->surface, contour, dxf_edge_action, nullptr, record);
  });
}

extern "C" TevStatus dxf_edge_action(TevEdge edge, TevStatus, void* app_data) {
  ContourRecord* record = static_cast<ContourRecord*>(app_data);
  return sample_guard(
      [&] {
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
        if (!text.empty()) add_to_drawing(text);
        return status;
      },
      record != nullptr ? &record->dxf_failed : nullptr);
}
