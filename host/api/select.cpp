// Host functions of picks and selections: TevSelect asks the session for
// a pick among the model's items of the filter; selections of items are
// highlighted and freed.
#include "api/select.h"

#include <string>
#include <string_view>
#include <vector>

#include "api/api.h"
#include "api/args.h"
#include "base/plugin_text.h"
#include "base/text_util.h"

namespace tevhost {

// Splits the filter at commas and trims each word, so "surface, edge" works. For each word it
// appends every item of that kind in the model's order, keeping items and candidates in step so a
// candidate's index is its item's index. With 2 surfaces and 3 edges, "surface,edge" gives 5
// entries, surfaces first. A repeated word adds its items twice. An empty filter or a trailing
// comma yields an empty word, which fails.
bool pick_candidates(const Model& m, std::string_view filter, std::vector<Model::ItemRef>* items,
                     std::vector<PickCandidate>* candidates, std::string* bad) {
  while (true) {
    size_t comma = filter.find(',');
    std::string name = trim(filter.substr(0, comma));
    if (name == "feature") {
      for (size_t i = 0; i < m.features.size(); ++i) {
        items->push_back({Model::ItemKind::kFeature, static_cast<int>(i)});
        candidates->push_back({m.features[i].name, m.describe_feature(static_cast<int>(i))});
      }
    } else if (name == "surface") {
      for (size_t i = 0; i < m.surfaces.size(); ++i) {
        items->push_back({Model::ItemKind::kSurface, static_cast<int>(i)});
        candidates->push_back({m.surfaces[i].name, m.describe_surface(static_cast<int>(i))});
      }
    } else if (name == "edge") {
      for (size_t i = 0; i < m.edges.size(); ++i) {
        items->push_back({Model::ItemKind::kEdge, static_cast<int>(i)});
        candidates->push_back({m.edges[i].name, m.describe_edge(static_cast<int>(i))});
      }
    } else {
      *bad = name;
      // Entries from the words before the unknown one stay in the vectors; TevSelect fails at once
      // and never reads them.
      return false;
    }
    if (comma == std::string_view::npos) return true;
    // Skips the comma; the next pass takes the rest, or all of it when no comma is left.
    filter.remove_prefix(comma + 1);
  }
}

namespace {

// Where a selection of the item lands: a surface's pick point, the middle
// of an edge.
void landing(Model::ItemRef ref, double uv[2]) {
  // Features and other kinds land at (0, 0), and an edge at parameter 0.5 with v left 0.
  uv[0] = uv[1] = 0;
  if (ref.kind == Model::ItemKind::kSurface) {
    uv[0] = model().surfaces[ref.index].pick_uv[0];
    uv[1] = model().surfaces[ref.index].pick_uv[1];
  } else if (ref.kind == Model::ItemKind::kEdge) {
    uv[0] = 0.5;
  }
}

// The selection behind a handle, or a note and null.
Selection* live_selection(Call& call, TevSelection handle, int* status) {
  // A non-null problem text means the handle is not a live selection. The text completes the
  // message, and the status from call.fail goes back through *status for the caller to return.
  if (const char* problem = call.host().display().selection_problem(handle)) {
    *status = call.fail(TEV_TK_BAD_INPUTS, std::string("the selection ") + problem);
    return nullptr;
  }
  return call.host().display().selection(handle);
}

}  // namespace

namespace api {

// Checks the filter before touching the outputs, so a null or unknown filter leaves *selections
// and *count as they were. Then it clears the earlier pick and asks the session to choose. Any
// index outside the candidates, -1 included, counts as a cancel and gives TEV_TK_USER_ABORT with a
// count of 0.
int TevSelect(TevWord ctx, const char* filter, int max_count, void* initial, void* functions,
              void* environment, void* app_data, TevSelection** selections, int* count) {
  Call call("TevSelect", ctx, filter, max_count, static_cast<const void*>(initial),
            static_cast<const void*>(functions), static_cast<const void*>(environment),
            static_cast<const void*>(app_data), out(selections, "selections"), out(count, "count"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (filter == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the filter is null");
  if (selections == nullptr || count == nullptr)
    return call.fail(TEV_TK_BAD_INPUTS, "the address of the selections or of the count is null");
  bool terminated = true;
  // narrow_text clears terminated when the plug-in's text has no end.
  std::string filter_text = narrow_text(filter, &terminated);
  if (!terminated) return call.fail(TEV_TK_BAD_INPUTS, "the filter text has no end");
  std::vector<Model::ItemRef> items;
  std::vector<PickCandidate> candidates;
  std::string bad;
  if (!pick_candidates(model(), filter_text, &items, &candidates, &bad))
    return call.fail(TEV_TK_BAD_INPUTS, "the host picks \"edge\", \"feature\" and \"surface\", not " +
                                            quoted(bad) + " (filter " + quoted(filter_text) + ")");
  *selections = nullptr;
  *count = 0;
  Display& display = call.host().display();
  // The selections of the pick before end here, picked or not.
  display.set_pick({});

  // The chosen index names both the candidate and, at the same place, the item.
  int chosen = call.host().session().pick(filter_text, candidates);
  if (chosen < 0 || chosen >= static_cast<int>(candidates.size())) {
    call.host().out().line("pick: cancelled (" + filter_text + ")");
    return call.result(TEV_TK_USER_ABORT, "count=0");
  }
  Model::ItemRef ref = items[chosen];
  call.host().out().line("pick: " + model().item_name(ref) + ", " + candidates[chosen].description);
  double uv[2];
  landing(ref, uv);
  // Marked as picked, the selection is owned by the pick. TevSelectionFree refuses it, and the
  // next TevSelect ends it with set_pick({}).
  display.set_pick({display.new_selection(ref, uv, true)});
  *selections = display.pick_array();
  *count = 1;
  return call.result(0, "count=1 (" + model().item_name(ref) + ")");
}

int TevSelectionModelitemGet(TevWord ctx, TevSelection selection, TevModelitem* item) {
  Call call("TevSelectionModelitemGet", ctx, show_selection(selection), out(item, "item"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  int status = 0;
  Selection* s = live_selection(call, selection, &status);
  if (s == nullptr) return status;
  if (item == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the output address is null");
  *item = model().item(s->item.kind, s->item.index);
  return call.result(0, "item={" + std::to_string(item->type) + ", " + std::to_string(item->id) + "} " +
                            model().item_name(s->item));
}

int TevSelectionUvParamGet(TevWord ctx, TevSelection selection, double uv[2]) {
  Call call("TevSelectionUvParamGet", ctx, show_selection(selection), out(uv, "uv"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  int status = 0;
  Selection* s = live_selection(call, selection, &status);
  if (s == nullptr) return status;
  if (uv == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the output address is null");
  uv[0] = s->uv[0];
  uv[1] = s->uv[1];
  return call.result(0, "uv=(" + num(uv[0]) + ", " + num(uv[1]) + ")");
}

int TevSelectionAlloc(TevWord ctx, void* component_path, TevModelitem* item, TevSelection* selection) {
  Call call("TevSelectionAlloc", ctx, static_cast<const void*>(component_path), show_item(item),
            out(selection, "selection"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (item == nullptr || selection == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "an address is null");
  // The host's models are single parts: a component path has nothing to
  // lead through and is not read.
  Model::ItemRef ref = model().item_of(*item);
  // item_of gives kNone for an item the model cannot map back.
  if (ref.kind == Model::ItemKind::kNone)
    return call.fail(TEV_TK_BAD_INPUTS, "the item is not one of the host's model");
  double uv[2];
  landing(ref, uv);
  *selection = call.host().display().new_selection(ref, uv, false);
  return call.result(0, "selection of " + model().item_name(ref));
}

int TevSelectionHighlight(TevWord ctx, TevSelection selection, int color) {
  Call call("TevSelectionHighlight", ctx, show_selection(selection), color);
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  int status = 0;
  Selection* s = live_selection(call, selection, &status);
  if (s == nullptr) return status;
  // The colour is checked only after the handle, so a dead selection is reported first.
  if (!valid_colour(color)) return call.fail(TEV_TK_BAD_INPUTS, colour_problem(color));
  call.host().display().highlight(model(), s->item, color);
  return call.result(0);
}

int TevSelectionUnhighlight(TevWord ctx, TevSelection selection) {
  Call call("TevSelectionUnhighlight", ctx, show_selection(selection));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  int status = 0;
  Selection* s = live_selection(call, selection, &status);
  if (s == nullptr) return status;
  // An item that shows no highlight stays as it is.
  call.host().display().unhighlight(model(), s->item);
  return call.result(0);
}

int TevSelectionFree(TevWord ctx, TevSelection* selection) {
  Call call("TevSelectionFree", ctx, out(selection, "selection"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (selection == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the address of the selection is null");
  int status = 0;
  // *selection is read only after the null check above.
  Selection* s = live_selection(call, *selection, &status);
  if (s == nullptr) return status;
  if (s->picked)
    return call.fail(TEV_TK_BAD_INPUTS,
                     "the selection belongs to the pick; the host frees it at the next TevSelect");
  // The name is read before free_selection, after which s is no longer used.
  std::string name = model().item_name(s->item);
  call.host().display().free_selection(*selection);
  *selection = nullptr;
  return call.result(0, "freed the selection of " + name);
}

}  // namespace api

}  // namespace tevhost
