// Where everything of the picture (view/svg.h) goes, before any of it is
// written: the view that fits the model and the drawings into the drawing
// area, the faces in their drawing order and where each is in view, the
// edges' runs in view and hidden, the drawn polylines, the labels placed
// so that none covers another, and what is left for the legend. The
// picture's writer turns this into text and decides nothing itself.
#ifndef TEVHOST_VIEW_PICTURE_LAYOUT_H
#define TEVHOST_VIEW_PICTURE_LAYOUT_H

#include <string>
#include <vector>

#include "model/model.h"
#include "view/display.h"
#include "view/picture_faces.h"

namespace tevhost::picture {

// The model's part of the picture; the legend is to its right.
inline constexpr double kDrawWidth = 640;
inline constexpr double kDrawHeight = 540;
// Room around the model in the drawing area.
inline constexpr double kMargin = 36;

// A stretch of an edge that is all in view or all hidden.
struct EdgeRun {
  size_t edge;
  bool in_view;
  Loop points;
};

// A drawn polyline as the picture shows it: its path and the dots of its
// points (as many as stay apart).
struct DrawnPolyline {
  int colour;
  Loop path;
  Loop dots;
};

struct Label {
  Point2 at;  // the middle of the text's baseline, 3 units above it
  std::string text;
  bool surface;  // else an edge
};

struct PictureLayout {
  View view;
  // What is in view is decided cell by cell by a depth buffer of the face
  // meshes (every face has one); otherwise by the drawing order.
  bool buffered = false;
  std::vector<FaceDraw> faces;  // in drawing order
  std::vector<Region> in_view;  // buffered: where each surface shows
  HighlightColours colours;
  std::vector<EdgeRun> highlighted_runs;  // highlighted edges, in view or hidden
  std::vector<EdgeRun> hidden_runs;       // buffered: every edge where faces hide it
  std::vector<DrawnPolyline> polylines;
  std::vector<Label> labels;
  // A model of many items is labelled only where labels fit; the legend
  // counts what is not labelled instead of listing it.
  bool thin = false;
  std::vector<std::string> not_in_view;  // names, surfaces first
  size_t surfaces_not_labelled = 0, edges_not_labelled = 0;
  // Items in view whose labels found no place free of the others.
  std::vector<std::string> no_room;
  // For each of the display's highlights, whether any of it shows.
  std::vector<bool> highlight_in_view;
};

PictureLayout lay_out_picture(const Model& model, const Display& display);

}  // namespace tevhost::picture

#endif
