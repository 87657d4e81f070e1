// One host function call as the trace shows it: the arguments decoded on
// entry, the result and the outputs on return. Also checks the context
// word the plug-in passed.
#ifndef TEVHOST_CALL_H
#define TEVHOST_CALL_H

#include <string>

#include "describe.h"
#include "host.h"
#include "tev/tev_status.h"

namespace tevhost {

class Call {
 public:
  template <typename... Args>
  Call(const char* name, TevWord ctx, const Args&... args) : host_(current_host()), name_(name) {
    if (host_.out().tracing()) {
      std::string text;
      ((text += (text.empty() ? "" : ", ") + describe(args)), ...);
      host_.out().begin_call(name, text);
    }
    ok_ = host_.context_ok(ctx, name);
  }
  ~Call() {
    if (!ended_) host_.out().end_call("", "");
  }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  bool ok() const { return ok_; }
  Host& host() { return host_; }
  const char* name() const { return name_; }

  // A note about this call: "note: NAME: text".
  void note(const std::string& text) { host_.out().note(std::string(name_) + ": " + text); }
  // Ends a call that cannot do what it was asked: the note, then the status.
  int fail(int status, const std::string& why) {
    note(why);
    return result(status);
  }

  // Ends the call with its status (and what it put into its outputs).
  int result(int status, const std::string& outputs = {}) {
    ended_ = true;
    host_.out().end_call(std::to_string(status), outputs);
    return status;
  }
  // Ends a call that returns nothing.
  void done(const std::string& outputs = {}) {
    ended_ = true;
    host_.out().end_call("", outputs);
  }

 private:
  Host& host_;
  const char* name_;
  bool ok_ = false;
  bool ended_ = false;
};

// Calls a function of the plug-in (an action, a filter, an access
// function), traced as a call into it:
// "plug-in filter of TevSolidFeatVisit sample.so+0x6890(args)". `args`
// describes the arguments for the trace.
template <typename Invoke>
int call_plugin(Host& host, const std::string& role, const void* function, const std::string& args,
                Invoke invoke) {
  Output& out = host.out();
  if (out.tracing()) out.begin_call("plug-in " + role + " " + host.plugin().describe(function), args, true);
  int result = invoke();
  out.end_call(std::to_string(result), "");
  return result;
}

}  // namespace tevhost

#endif
