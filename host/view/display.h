// What the host shows of a model while a plug-in runs, and the things the
// plug-in holds through it: highlighted items, drawn polylines, the
// current graphics colour, selections, and the arrays the host gave out.
// Every change a person would see is a transcript line.
#ifndef TEVHOST_VIEW_DISPLAY_H
#define TEVHOST_VIEW_DISPLAY_H

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/plugin_memory.h"
#include "model/model.h"
#include "view/output.h"

namespace tevhost {

// The host's colours, 0 to 15.
struct Colour {
  const char* name;
  const char* rgb;  // "#rrggbb"
};
inline constexpr int kColourCount = 16;
inline constexpr int kHighlightColour = 8;
inline constexpr int kDrawingColour = 9;
bool valid_colour(int colour);
// Why a colour cannot be used ("colour 16 is not one of the host's (0 to
// 15)"); empty for a valid one.
std::string colour_problem(int colour);
// The colour's entry; an invalid colour gets the entry of 0.
const Colour& colour_of(int colour);
// "8 (highlight)".
std::string colour_text(int colour);

// "(1, 2, 5)".
std::string point_text(const Vec3& p);

struct Highlight {
  Model::ItemRef item;
  int colour;
};

struct Polyline {
  std::vector<Vec3> points;
  int colour;
};

// A selection: a model item and where on it the pick landed.
struct Selection {
  Model::ItemRef item;
  double uv[2] = {0, 0};
  bool picked = false;  // from TevSelect: the host frees it at the next pick
  bool freed = false;
};

class Display;

// The colour each surface and edge is highlighted in (-1: none): an
// item's own highlight, else its feature's (a feature's edges take no
// colour from it).
struct HighlightColours {
  std::vector<int> surfaces, edges;
};
HighlightColours highlight_colours(const Model& model, const Display& display);

class Display {
 public:
  explicit Display(Output& out) : out_(out) {}
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  // Graphics colour for drawing; starts as 1.
  int colour() const { return colour_; }
  void set_colour(int colour) { colour_ = colour; }

  // Highlighting: the item shows in the colour until unhighlighted;
  // highlighting it again shows it again (and says so).
  void highlight(const Model& model, Model::ItemRef item, int colour);
  // False when the item was not highlighted.
  bool unhighlight(const Model& model, Model::ItemRef item);
  // Highlighted items, in the order they were first highlighted.
  const std::vector<Highlight>& highlights() const { return highlights_; }

  void draw_polyline(std::vector<Vec3> points, int colour);
  const std::vector<Polyline>& polylines() const { return polylines_; }

  // Selections. Handles stay known for the whole session, so a freed or
  // stale handle is told apart from a live one.
  TevSelection new_selection(Model::ItemRef item, const double uv[2], bool picked);
  // The live selection behind the handle, or null.
  Selection* selection(TevSelection handle);
  // Null for a live selection, else why it cannot be used.
  const char* selection_problem(TevSelection handle);
  void free_selection(TevSelection handle);
  // The array of the latest pick (TevSelect hands out its address). A new
  // pick frees the selections of the one before.
  void set_pick(std::vector<TevSelection> selections);
  TevSelection* pick_array() { return pick_.empty() ? nullptr : pick_.data(); }
  // Forgets every selection and highlight (a new model).
  void clear();

  // Arrays handed to the plug-in, released through TevArrayFree.
  TevPoint3d* new_point_array(const std::vector<Vec3>& points, std::string what);
  // An array of `count` elements (`unit`: "surfaces") in a zeroed block
  // of `bytes`, which also holds whatever the elements point to; 8-byte
  // aligned. Null when the host has no memory for it.
  void* new_array(size_t bytes, int count, std::string what, const char* unit);
  enum class Release { kReleased, kReleasedBefore, kNotAnArray };
  // Releases the array that starts at the address.
  Release release_array(const void* array, std::string* what);
  // The number of elements of the array that starts at the address, and
  // what it is; -1 for an address where the host gave out no array, -2
  // for an array released.
  int array_size(const void* array, std::string* what) const;
  // How many arrays were given out in the session, released ones too.
  int arrays_given() const { return array_order_; }
  int arrays_live() const;
  // Transcript lines about the arrays: how many, and each one never
  // released. Returns the number never released.
  int report_arrays();

 private:
  struct Array {
    PluginBlock block;
    size_t bytes = 0;
    int count = 0;
    const char* unit = "points";
    std::string what;
    int order = 0;
    bool released = false;
  };

  Output& out_;
  int colour_ = 1;
  std::vector<Highlight> highlights_;
  std::vector<Polyline> polylines_;
  std::deque<Selection> selections_;  // never shrinks while the session runs
  std::map<const void*, Selection*> selection_of_;
  std::vector<TevSelection> pick_;
  std::map<const void*, Array> arrays_;
  ReleasedReserve released_;  // released arrays of pages of their own
  int array_order_ = 0;
};

}  // namespace tevhost

#endif
