// The sample plug-in's commands and the callbacks it hands to the host.
#ifndef TEV_SAMPLE_SAMPLE_H
#define TEV_SAMPLE_SAMPLE_H

#include "sample/messages.h"
#include "tev/tev.h"

extern "C" {

// The command behind the menu-bar push button and its access function.
int open_sample_menu(TevWord app_data, TevWord app_int);
int sample_access(TevWord access_mode);

// The button actions of the "sample" menu; the two words are ignored.
int highlight_holes(TevWord app_data, TevWord app_int);            // -ex1
int show_arc_data(TevWord app_data, TevWord app_int);              // -ex2
int write_surface_dxf(TevWord app_data, TevWord app_int);          // -ex3
int highlight_hole_neighbours(TevWord app_data, TevWord app_int);  // -ex4
int trace_surface_edges(TevWord app_data, TevWord app_int);        // -ex5

// Visit callbacks.
TevStatus filter_hole_features(TevFeature* feature, void* app_data);
TevStatus highlight_feature(TevFeature* feature, TevStatus status, void* app_data);
TevStatus neighbour_edge_action(TevGeomitem* item, TevStatus status, void* app_data);
TevStatus log_contour_action(TevContour contour, TevStatus status, void* app_data);
TevStatus log_edge_action(TevEdge edge, TevStatus status, void* app_data);
TevStatus dxf_contour_action(TevContour contour, TevStatus status, void* app_data);
TevStatus dxf_edge_action(TevEdge edge, TevStatus status, void* app_data);

}  // extern "C"

// Codes of the commands.
enum {
  kHighlightColor = 8,     // selections
  kPolylineColor = 9,      // the tessellation drawing
  kHoleEdgeItemType = TEV_ITEM_EDGE,
};

inline constexpr char kLogFile[] = "demo.log";
inline constexpr char kDxfFile[] = "demo.dxf";

// The application data of the contour visits and of their edge visits:
// the picked surface and, for the drawing, the current model and whether a
// record of the drawing failed (the drawing is then left unfinished); for
// -ex5's edge actions, the surface's normal at the picked point.
struct ContourRecord {
  TevMdl model;
  TevSurface surface;
  bool dxf_failed;
  double normal[3];
};

// The application data of the hole neighbours visit.
struct HoleRecord {
  int hole_id;
  TevMdl model;
};

// Shows a command's prompt: converts the message file name and shows the
// message of that key. Returns the wide file name for further messages.
MessageFileName sample_prompt(const char* key);

// Lets the user pick one item with the filter and gets its model item. 0,
// the first selection and its item, or -1 when the pick was cancelled or
// gave nothing.
int sample_pick(const char* filter, TevSelection* first, TevModelitem* item);

// The opening of the surface commands: prompts "SelSurf", lets the user
// pick a surface and puts it into the record. 0 and the first selection,
// or -1 when nothing was picked.
int sample_pick_surface(ContourRecord* record, TevSelection* first);

// Highlights a model item in the highlight colour through a selection of
// its own.
void sample_highlight(TevModelitem* item);

#endif
