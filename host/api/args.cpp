// The argument helpers of the host functions: handles, items and the
// plug-in's functions put into words for the trace, the check that a
// handle is one of the current model's, and names written back to the
// plug-in.
#include "api/args.h"

#include <algorithm>
#include <string>

#include "base/plugin_text.h"
#include "base/text_util.h"
#include "view/display.h"

namespace tevhost {

// Only the current model's own handle is named; any other non-null handle is compared, not
// dereferenced, and shown as "?model" so a foreign or stale handle stands out in the trace.
Shown show_model(TevMdl m) {
  if (m == nullptr) return {"null"};
  return {m == model().handle() ? "model" : "?model"};
}
Shown show_surface(TevSurface s) {
  if (s == nullptr) return {"null"};
  // A negative index means the handle is not one of the current model's surfaces, so its name is
  // never read.
  int i = model().surface_index(s);
  return {i < 0 ? "?surface" : model().surfaces[i].name};
}
Shown show_edge(TevEdge e) {
  if (e == nullptr) return {"null"};
  int i = model().edge_index(e);
  return {i < 0 ? "?edge" : model().edges[i].name};
}
Shown show_contour(TevContour c) {
  if (c == nullptr) return {"null"};
  int i = model().contour_index(c);
  return {i < 0 ? "?contour" : model().contours[i].name};
}
Shown show_item(const TevModelitem* item) {
  if (item == nullptr) return {"null"};
  Model::ItemRef ref = model().item_of(*item);
  // For type 5, id 12 owned by the current model this gives "&{5, 12, model}", and " S3" is added
  // only when the model recognises the item.
  std::string text = "&{" + std::to_string(item->type) + ", " + std::to_string(item->id) + ", " +
                     show_model(item->owner).text + "}";
  if (ref.kind != Model::ItemKind::kNone) text += " " + model().item_name(ref);
  return {text};
}
// The host's description of the address stands for the function, as with any other address in the
// plug-in.
Shown show_function(const void* function) { return {current_host().describe(function)}; }

namespace {

// On a negative index the call is ended through fail with TEV_TK_BAD_INPUTS, which is stored in
// *status; the index is still returned, so the caller tests for less than zero and returns
// *status.
int index_or_refuse(Call& call, int index, const char* what, int* status) {
  if (index < 0)
    *status = call.fail(TEV_TK_BAD_INPUTS, std::string("the ") + what + " is not one of the host's model");
  return index;
}

}  // namespace

int index_or_refuse(Call& call, TevSurface surface, int* status) {
  return index_or_refuse(call, model().surface_index(surface), "surface", status);
}
int index_or_refuse(Call& call, TevEdge edge, int* status) {
  return index_or_refuse(call, model().edge_index(edge), "edge", status);
}
int index_or_refuse(Call& call, TevContour contour, int* status) {
  return index_or_refuse(call, model().contour_index(contour), "contour", status);
}

Shown show_selection(TevSelection selection) {
  if (selection == nullptr) return {"null"};
  Display& display = current_host().display();
  // A selection the display reports a problem with is never looked up, so only a known selection's
  // item name is read.
  if (display.selection_problem(selection) != nullptr) return {"?selection"};
  return {"selection of " + model().item_name(display.selection(selection)->item)};
}

std::string item_result(const TevModelitem& item) {
  Model::ItemRef ref = model().item_of(item);
  return "{" + std::to_string(item.type) + ", " + std::to_string(item.id) + "} " + model().item_name(ref);
}

int write_name(Call& call, const std::string& text, TevWchar* name) {
  const std::u16string wide = wide_from_utf8(text);
  size_t n = wide.size();
  bool cut = false;
  // One unit is kept for the terminating zero, so at most TEV_NAME_SIZE - 1 units are copied.
  if (n > TEV_NAME_SIZE - 1) {
    n = TEV_NAME_SIZE - 1;
    // If the last kept unit is a high surrogate (0xD800 to 0xDBFF), it is dropped as well: a name
    // cut to TEV_NAME_SIZE - 1 units whose last unit starts a pair keeps TEV_NAME_SIZE - 2 units.
    if (wide[n - 1] >= 0xD800 && wide[n - 1] <= 0xDBFF) --n;  // the first half of a pair
    cut = true;
  }
  std::copy(wide.begin(), wide.begin() + static_cast<std::ptrdiff_t>(n), name);
  name[n] = 0;
  if (cut) {
    call.note("the name " + quoted(text) + " is longer than " + std::to_string(TEV_NAME_SIZE - 1) +
              " units; cut there");
    // The result shows the shortened name as the plug-in received it, not the full text.
    return call.result(TEV_TK_LINE_TOO_LONG, "name=" + quoted(utf8_from_wide(name)));
  }
  return call.result(0, "name=" + quoted(text));
}

}  // namespace tevhost
