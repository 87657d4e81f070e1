// One host function call as the trace shows it: the arguments decoded on
// entry, the result and the outputs on return. Also checks the context
// word the plug-in passed, and keeps the call for a fault report.
#ifndef TEVHOST_API_CALL_H
#define TEVHOST_API_CALL_H

#include <string>
#include <vector>

#include "api/describe.h"
#include "api/host.h"
#include "tev/tev_status.h"

namespace tevhost {

class Call {
 public:
  template <typename... Args>
  Call(const char* name, TevWord ctx, const Args&... args) : host_(current_host()), name_(name) {
    // Begun before the arguments are read: reading them may fault.
    host_.host_call_begins(name, "...");
    args_ = {describe(args)...};
    host_.host_call_amends(joined_args());
    if (host_.out().tracing()) host_.out().begin_call(name, joined_args());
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

  // Shows an argument otherwise, once the call knows more of it (how
  // many value words a message takes); the trace shows it so when its
  // line has not been written yet.
  void amend_arg(size_t index, std::string text) {
    if (index >= args_.size()) return;
    args_[index] = std::move(text);
    host_.host_call_amends(joined_args());
    host_.out().amend_call_args(joined_args());
  }

  // A note about this call: "note: NAME: text".
  void note(const std::string& text) { host_.out().note(std::string(name_) + ": " + text); }
  // Ends a call that cannot do what it was asked: the note, then the status.
  int fail(int status, const std::string& why) {
    note(why);
    return result(status);
  }

  // Ends the call with its status (and what it put into its outputs). A
  // call that comes after the session ended (the plug-in's exit-time
  // code) gets -1 whatever the function answers a refused call with: the
  // host it asks is gone.
  int result(int status, const std::string& outputs = {}) {
    if (!ok_ && host_.closed_to_calls()) status = TEV_TK_GENERAL_ERROR;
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

  std::string joined_args() const {
    std::string text;
    for (const std::string& a : args_) text += (text.empty() ? "" : ", ") + a;
    return text;
  }

  Host& host_;
  const char* name_;
  std::vector<std::string> args_;
  bool ok_ = false;
  bool ended_ = false;
};

}  // namespace tevhost

#endif
