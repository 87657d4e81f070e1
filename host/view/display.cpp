/*
 * Keeps what the host shows and what the plug-in holds: highlights, drawn polylines, selections
 * behind handles, and arrays handed out in plug-in blocks. Each visible change writes a transcript
 * line through the Output. Selections live in a deque that never shrinks, and each handle is the
 * selection's address. A handle therefore stays in selection_of_ after it is freed, and
 * selection_problem can say why a stale one fails. Arrays are keyed by address in arrays_.
 * Releasing one only marks and spoils it, so a second release or a size query on it is recognised,
 * and report_arrays lists those still live.
 */
#include "view/display.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/text_util.h"

namespace tevhost {

namespace {

constexpr Colour kColours[kColourCount] = {
    {"black", "#000000"},     {"dark grey", "#495057"}, {"grey", "#adb5bd"},    {"white", "#ffffff"},
    {"red", "#e03131"},       {"green", "#2f9e44"},     {"blue", "#1c7ed6"},    {"yellow", "#f5b700"},
    {"highlight", "#f76707"}, {"drawing", "#0c8599"},   {"magenta", "#ae3ec9"}, {"cyan", "#22b8cf"},
    {"brown", "#8d5524"},     {"pink", "#f06595"},      {"olive", "#74b816"},   {"navy", "#364fc7"},
};

}  // namespace

bool valid_colour(int colour) { return colour >= 0 && colour < kColourCount; }
std::string colour_problem(int colour) {
  if (valid_colour(colour)) return {};
  return "colour " + std::to_string(colour) + " is not one of the host's (0 to " +
         std::to_string(kColourCount - 1) + ")";
}
// An out-of-range colour, negative ones too, falls back to entry 0 instead of indexing past the
// table.
const Colour& colour_of(int colour) { return kColours[valid_colour(colour) ? colour : 0]; }
// An invalid colour is shown by its number alone: 20 gives "20", while 8 gives "8 (highlight)".
std::string colour_text(int colour) {
  return std::to_string(colour) +
         (valid_colour(colour) ? std::string(" (") + kColours[colour].name + ")" : "");
}

std::string point_text(const Vec3& p) { return "(" + num(p[0]) + ", " + num(p[1]) + ", " + num(p[2]) + ")"; }

void Display::highlight(const Model& model, Model::ItemRef item, int colour) {
  // The line is written before the lookup, so highlighting an item that is already highlighted is
  // reported again.
  out_.line("highlight: " + model.item_text(item) + " in colour " + colour_text(colour));
  // Items match by kind and index. A match keeps its place in highlights_ and takes only the new
  // colour.
  for (Highlight& h : highlights_)
    if (h.item.kind == item.kind && h.item.index == item.index) {
      h.colour = colour;
      return;
    }
  highlights_.push_back({item, colour});
}

// Nothing is written for an item that was not highlighted; the caller gets false.
bool Display::unhighlight(const Model& model, Model::ItemRef item) {
  for (auto it = highlights_.begin(); it != highlights_.end(); ++it)
    if (it->item.kind == item.kind && it->item.index == item.index) {
      highlights_.erase(it);
      out_.line("unhighlight: " + model.item_text(item));
      return true;
    }
  return false;
}

void Display::draw_polyline(std::vector<Vec3> points, int colour) {
  // The number is the polyline's position counting from 1, taken before it is appended: the first
  // polyline after clear() is polyline 1.
  std::string text =
      "draw: polyline " + std::to_string(polylines_.size() + 1) + " in colour " + colour_text(colour);
  if (points.empty())
    text += ", no points";
  else if (points.size() == 1)
    text += ", 1 point " + point_text(points.front());
  else
    text += ", " + std::to_string(points.size()) + " points from " + point_text(points.front()) + " to " +
            point_text(points.back());
  out_.line(text);
  polylines_.push_back({std::move(points), colour});
}

TevSelection Display::new_selection(Model::ItemRef item, const double uv[2], bool picked) {
  // emplace_back on a deque leaves earlier elements in place, so handles already given out still
  // point at their selections.
  Selection& s = selections_.emplace_back();
  s.item = item;
  // A null uv gives (0, 0).
  s.uv[0] = uv ? uv[0] : 0;
  s.uv[1] = uv ? uv[1] : 0;
  s.picked = picked;
  // The key is the same address that becomes the handle, so a handle is looked up without
  // converting it back.
  selection_of_[&s] = &s;
  return reinterpret_cast<TevSelection>(&s);
}

const char* Display::selection_problem(TevSelection handle) {
  // Checked in order: null, unknown, freed. A freed picked selection gets its own message naming
  // the later pick.
  if (handle == nullptr) return "is null";
  auto it = selection_of_.find(handle);
  if (it == selection_of_.end()) return "is not a selection of the host";
  if (it->second->freed)
    return it->second->picked
               ? "belongs to an earlier pick (a new TevSelect frees the selections of the one before)"
               : "was freed before";
  return nullptr;
}

Selection* Display::selection(TevSelection handle) {
  // The map's operator[] inserts nothing here, because selection_problem has just found the key.
  return selection_problem(handle) == nullptr ? selection_of_[handle] : nullptr;
}

void Display::free_selection(TevSelection handle) {
  // A null, unknown or already freed handle is ignored.
  if (Selection* s = selection(handle)) s->freed = true;
}

void Display::set_pick(std::vector<TevSelection> selections) {
  // Only the selections of the previous pick are freed; selections made otherwise stay live.
  for (TevSelection old : pick_) free_selection(old);
  pick_ = std::move(selections);
}

void Display::clear() {
  // Selections are marked freed, not removed, so their handles stay recognised. The graphics
  // colour and the arrays are kept.
  for (Selection& s : selections_) s.freed = true;
  pick_.clear();
  highlights_.clear();
  polylines_.clear();
}

TevPoint3d* Display::new_point_array(const std::vector<Vec3>& points, std::string what) {
  auto* array = static_cast<TevPoint3d*>(new_array(
      sizeof(TevPoint3d) * points.size(), static_cast<int>(points.size()), std::move(what), "points"));
  // Null when new_array has no memory; otherwise each point's three coordinates are copied in.
  if (array == nullptr) return nullptr;
  for (size_t i = 0; i < points.size(); ++i)
    for (int j = 0; j < 3; ++j) array[i][j] = points[i][j];
  return array;
}

void* Display::new_array(size_t bytes, int count, std::string what, const char* unit) {
  Array a;
  // At least one double's room, so that every array, empty ones too, has
  // an address of its own.
  const size_t doubles = std::max<size_t>(1, (bytes + sizeof(double) - 1) / sizeof(double));
  // Bytes round up to whole doubles: 20 bytes make 3 doubles (24 bytes), and 0 bytes make 1.
  a.block = PluginBlock(doubles * sizeof(double));
  if (!a.block) {
    // Address room held for released arrays is given back first.
    for (const void* old : released_.forget_all()) arrays_.erase(old);
    a.block = PluginBlock(doubles * sizeof(double));
  }
  // Null only when the second try fails as well.
  if (!a.block) return nullptr;
  // The rounded size is recorded; release_array passes it to the reserve.
  a.bytes = doubles * sizeof(double);
  a.count = count;
  a.unit = unit;
  a.what = std::move(what);
  // Counts every array given out, starting at 1, and never goes back. arrays_given returns it and
  // report_arrays sorts leaks by it.
  a.order = ++array_order_;
  void* address = a.block.get();
  arrays_[address] = std::move(a);
  return address;
}

Display::Release Display::release_array(const void* array, std::string* what) {
  auto it = arrays_.find(array);
  // `what` is set only for a known address.
  if (it == arrays_.end()) return Release::kNotAnArray;
  *what = it->second.what;
  if (it->second.released) return Release::kReleasedBefore;
  // The block stays with the host, so that the address is not given out
  // again and a second release is recognised (a large one only its
  // addresses, within the reserve's bound). Its contents are spoilt for a
  // plug-in that keeps reading it.
  Array& a = it->second;
  a.block.spoil();
  a.released = true;
  // Only blocks with pages of their own go into the reserve. Addresses that keep hands back are
  // erased from arrays_, so they are no longer recognised.
  if (a.block.own_pages())
    for (const void* old : released_.keep(array, a.bytes)) arrays_.erase(old);
  return Release::kReleased;
}

int Display::array_size(const void* array, std::string* what) const {
  auto it = arrays_.find(array);
  if (it == arrays_.end()) return -1;
  *what = it->second.what;
  // A released array gives -2 even though its element count is still stored.
  return it->second.released ? -2 : it->second.count;
}

int Display::arrays_live() const {
  int live = 0;
  for (const auto& [address, a] : arrays_) live += a.released ? 0 : 1;
  return live;
}

int Display::report_arrays() {
  int live = arrays_live();
  int given = arrays_given();
  // Writes nothing when no array was given out.
  if (given == 0) return 0;
  if (live == 0) {
    out_.line("host: " + std::to_string(given) + (given == 1 ? " array" : " arrays") +
              " given to the plug-in, all released through TevArrayFree");
    return 0;
  }
  out_.line("host: " + std::to_string(given) + (given == 1 ? " array" : " arrays") +
            " given to the plug-in, " + std::to_string(live) + " never released through TevArrayFree");
  // In the order they were given out (the map's order is the addresses').
  std::vector<const Array*> leaked;
  for (const auto& [address, a] : arrays_)
    if (!a.released) leaked.push_back(&a);
  std::sort(leaked.begin(), leaked.end(), [](const Array* x, const Array* y) { return x->order < y->order; });
  for (const Array* a : leaked)
    out_.note("leak: " + a->what + " (" + std::to_string(a->count) + " " + a->unit +
              ") was never released with TevArrayFree");
  return live;
}

HighlightColours highlight_colours(const Model& m, const Display& display) {
  // Feature colours are laid down first and surface and edge highlights then overwrite them, so an
  // item's own highlight wins whatever order the highlights were made in. Where two features share
  // a surface, the later one in highlights_ wins.
  HighlightColours c{std::vector<int>(m.surfaces.size(), -1), std::vector<int>(m.edges.size(), -1)};
  for (const Highlight& hl : display.highlights())
    if (hl.item.kind == Model::ItemKind::kFeature) {
      for (int s : m.features[hl.item.index].surfaces) c.surfaces[s] = hl.colour;
    }
  for (const Highlight& hl : display.highlights()) {
    if (hl.item.kind == Model::ItemKind::kSurface) c.surfaces[hl.item.index] = hl.colour;
    if (hl.item.kind == Model::ItemKind::kEdge) c.edges[hl.item.index] = hl.colour;
  }
  return c;
}

}  // namespace tevhost
