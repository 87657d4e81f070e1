// How the host calls into the plug-in. The layer that loaded the plug-in
// names its addresses and runs every call (an action, a filter, an access
// function) under its guard; the session and the host functions only say
// what they call.
#ifndef TEVHOST_USER_PLUGIN_SIDE_H
#define TEVHOST_USER_PLUGIN_SIDE_H

#include <functional>
#include <string>

namespace tevhost {

// One call into the plug-in, as the trace and a fault report show it:
// "action of sample -ex1", the function, "0, 0".
struct PluginCall {
  std::string role;
  const void* function = nullptr;
  std::string args;
};

class PluginSide {
 public:
  virtual ~PluginSide() = default;
  // A stable name for an address inside the plug-in: its exported name,
  // or "name.so+0xOFFSET"; "null"; "0xADDRESS" outside it.
  virtual std::string describe(const void* address) const = 0;
  // Runs the call and returns its result. After a call faulted, the
  // plug-in is not called again and every call returns
  // TEV_TK_GENERAL_ERROR.
  virtual int call(const PluginCall& call, const std::function<int()>& invoke) = 0;
  // Whether a call into the plug-in has faulted.
  virtual bool crashed() const = 0;
};

}  // namespace tevhost

#endif
