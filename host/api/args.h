// Helpers shared by the host functions: how handles, items and the
// plug-in's functions show in the trace, the check of a handle, the words
// of an item handed out, names written back, and one step of a visit.
// Defined in args.cpp.
#ifndef TEVHOST_API_ARGS_H
#define TEVHOST_API_ARGS_H

#include <string>

#include "api/call.h"
#include "api/host.h"
#include "model/model.h"

namespace tevhost {

// The current model, the one the plug-in's handles must belong to.
inline Model& model() { return current_host().model(); }

// An argument already put into words for the trace.
struct Shown {
  std::string text;
};
inline std::string describe(const Shown& shown) { return shown.text; }

// Handles and items as the trace shows them: by name when they are the
// current model's ("S1", "E22", "S1/C2", "model"), else what is wrong.
Shown show_model(TevMdl model);
Shown show_surface(TevSurface surface);
Shown show_edge(TevEdge edge);
Shown show_contour(TevContour contour);
Shown show_item(const TevModelitem* item);
Shown show_selection(TevSelection selection);
Shown show_function(const void* function);
template <typename F>
Shown show_function(F* function) {
  return show_function(reinterpret_cast<const void*>(function));
}

// The current model's index of a handle the plug-in passed; -1 after
// ending the call with TEV_TK_BAD_INPUTS (*status) when the handle is not
// one of the model's.
int index_or_refuse(Call& call, TevSurface surface, int* status);
int index_or_refuse(Call& call, TevEdge edge, int* status);
int index_or_refuse(Call& call, TevContour contour, int* status);

// An item handed out, as the trace shows a result: "{5, 12} S3".
std::string item_result(const TevModelitem& item);

// Writes the name into the plug-in's TevName and ends the call: cut (and
// noted, TEV_TK_LINE_TOO_LONG) when it does not fit, never in the middle
// of a character.
int write_name(Call& call, const std::string& text, TevWchar* name);

// One step of a visit: the filter (if any) decides, then the action.
// Returns 0 to go on, else the status that ends the visit.
template <typename Filter, typename Action, typename Item>
int visit_one(Host& host, const char* visit, Filter filter, Action action, Item item, void* app_data,
              const std::string& item_text) {
  const std::string data = describe(static_cast<const void*>(app_data));
  int status = 0;
  if (filter != nullptr) {
    status = host.call(
        {std::string("filter of ") + visit, reinterpret_cast<const void*>(filter), item_text + ", " + data},
        [&] { return filter(item, app_data); });
    if (status == TEV_TK_CONTINUE) return 0;  // passed over
    if (status != 0) return status;
  }
  return host.call({std::string("action of ") + visit, reinterpret_cast<const void*>(action),
                    item_text + ", " + std::to_string(status) + ", " + data},
                   [&] { return action(item, status, app_data); });
}

}  // namespace tevhost

#endif
