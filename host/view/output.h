// What the host prints: the transcript on standard output, and with
// tracing on, every host call and every call back into the plug-in.
#ifndef TEVHOST_VIEW_OUTPUT_H
#define TEVHOST_VIEW_OUTPUT_H

#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tevhost {

class Output {
 public:
  explicit Output(std::FILE* stream = stdout) : stream_(stream) {}

  void set_trace(bool on) { trace_ = on; }
  bool tracing() const { return trace_; }

  // One transcript line.
  void line(std::string_view text);
  // A transcript line for something the plug-in did wrong or the host
  // could not do: "note: ...".
  void note(std::string_view text);
  // A note shown only the first time for that key (a malformed file read
  // many times).
  void note_once(const std::string& key, std::string_view text);
  // How many notes were written.
  int notes() const { return notes_; }

  // Tracing a call. The head is printed when something else is printed
  // before the call ends (a nested call, a transcript line); otherwise the
  // whole call is one line at its end: "name(args) -> result  outputs".
  // Calls into the plug-in are shown at once (eager), since the plug-in
  // may print on the same stream.
  void begin_call(std::string name, std::string args, bool eager = false);
  void end_call(std::string_view result, std::string_view outputs);
  // New arguments for the innermost open call, if its head is not printed.
  void amend_call_args(std::string args);
  // Calls open in the trace, and closing those above a depth that will
  // never end (a fault broke them off): "-> name broken off".
  size_t open_calls() const { return calls_.size(); }
  void break_off_calls(size_t depth);

  void flush() { std::fflush(stream_); }

 private:
  void flush_pending();
  void write(std::string_view text);

  struct OpenCall {
    std::string name;
    std::string args;
    bool head_printed = false;
  };
  std::FILE* stream_;
  bool trace_ = false;
  std::vector<OpenCall> calls_;
  std::set<std::string> noted_;
  int notes_ = 0;
};

}  // namespace tevhost

#endif
