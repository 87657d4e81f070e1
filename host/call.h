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
  Call(const char* name, TevWord ctx, const Args&... args) : host_(current_host()) {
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
  bool ok_ = false;
  bool ended_ = false;
};

}  // namespace tevhost

#endif
