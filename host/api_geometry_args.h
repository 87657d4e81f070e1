// Helpers shared by the geometry and selection host functions: how their
// handles and items show in the trace, how they reject bad input, and how
// they call the plug-in's visit callbacks.
#ifndef TEVHOST_API_GEOMETRY_ARGS_H
#define TEVHOST_API_GEOMETRY_ARGS_H

#include <string>

#include "call.h"
#include "display.h"
#include "host.h"
#include "model.h"

namespace tevhost {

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

// Ends a call that got unusable input: a note naming the function and
// what is wrong, and TEV_TK_BAD_INPUTS.
int reject(Call& call, const char* function, const std::string& why);

// Calls a visit filter or action of the plug-in, traced as a call into it.
// `args` describes the arguments for the trace.
template <typename Invoke>
int call_plugin(Host& host, const void* function, const std::string& args, Invoke invoke) {
  Output& out = host.out();
  if (out.tracing()) out.begin_call("plug-in " + host.plugin().describe(function), args, true);
  int result = invoke();
  out.end_call(std::to_string(result), "");
  return result;
}

// One step of a visit: the filter (if any) decides, then the action.
// Returns 0 to go on, else the status that ends the visit.
template <typename Filter, typename Action, typename Item>
int visit_one(Host& host, Filter filter, Action action, Item item, void* app_data,
              const std::string& item_text) {
  const std::string data = describe(static_cast<const void*>(app_data));
  int status = 0;
  if (filter != nullptr) {
    status = call_plugin(host, reinterpret_cast<const void*>(filter), item_text + ", " + data,
                         [&] { return filter(item, app_data); });
    if (status == TEV_TK_CONTINUE) return 0;  // passed over
    if (status != 0) return status;
  }
  return call_plugin(host, reinterpret_cast<const void*>(action),
                     item_text + ", " + std::to_string(status) + ", " + data,
                     [&] { return action(item, status, app_data); });
}

}  // namespace tevhost

#endif
