// One host function call as the trace shows it: the arguments decoded on
// entry, the result and the outputs on return. Also checks the context
// word the plug-in passed, and keeps the call for a fault report.
#ifndef TEVHOST_API_CALL_H
#define TEVHOST_API_CALL_H

#include <string>

#include "api/describe.h"
#include "api/host.h"
#include "tev/tev_status.h"

namespace tevhost {

class Call {
 public:
  template <typename... Args>
  Call(const char* name, TevWord ctx, const Args&... args) : host_(current_host()), name_(name) {
    std::string text;
    ((text += (text.empty() ? "" : ", ") + describe(args)), ...);
    host_.host_call_begins(name, text);
    if (host_.out().tracing()) host_.out().begin_call(name, text);
    ok_ = host_.context_ok(ctx, name);
  }
  ~Call() {
    if (!ended_) end("", "");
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
    end(std::to_string(status), outputs);
    return status;
  }
  // Ends a call that returns nothing.
  void done(const std::string& outputs = {}) { end("", outputs); }

 private:
  void end(const std::string& result, const std::string& outputs) {
    ended_ = true;
    host_.host_call_ends(result);
    host_.out().end_call(result, outputs);
  }

  Host& host_;
  const char* name_;
  bool ok_ = false;
  bool ended_ = false;
};

}  // namespace tevhost

#endif
