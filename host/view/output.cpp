/*
 * Writes transcript lines and, with tracing on, keeps a stack of open calls whose heads are
 * printed only when something must appear inside them. line, and note through it, first prints
 * every unprinted head, indented two spaces per depth, so nested output reads in order. end_call
 * prints either a closing "-> name" line or the whole call on one line. break_off_calls pops calls
 * that will never end.
 */
#include "view/output.h"

namespace tevhost {

void Output::write(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream_);
  std::fputc('\n', stream_);
  // The plug-in prints on the same stream; keep the order it sees.
  std::fflush(stream_);
}

void Output::flush_pending() {
  // Heads are printed outermost first, each at its own depth.
  for (size_t i = 0; i < calls_.size(); ++i) {
    OpenCall& call = calls_[i];
    if (call.head_printed) continue;
    write("trace: " + std::string(2 * i, ' ') + call.name + "(" + call.args + ") ...");
    call.head_printed = true;
  }
}

void Output::line(std::string_view text) {
  flush_pending();
  write(text);
}

void Output::note(std::string_view text) {
  ++notes_;
  line("note: " + std::string(text));
}

void Output::note_once(const std::string& key, std::string_view text) {
  if (noted_.insert(key).second) note(text);
}

void Output::begin_call(std::string name, std::string args, bool eager) {
  if (!trace_) return;
  flush_pending();
  calls_.push_back({std::move(name), std::move(args), false});
  if (eager) flush_pending();
}

void Output::end_call(std::string_view result, std::string_view outputs) {
  if (!trace_ || calls_.empty()) return;
  OpenCall call = std::move(calls_.back());
  calls_.pop_back();
  // The indent is the call's own depth, taken after it is popped.
  std::string text = "trace: " + std::string(2 * calls_.size(), ' ');
  if (call.head_printed)
    text += "-> " + call.name;
  else
    text += call.name + "(" + call.args + ")";
  if (!result.empty()) text += " -> " + std::string(result);
  if (!outputs.empty()) text += "  " + std::string(outputs);
  write(text);
}

void Output::amend_call_args(std::string args) {
  // Once the head is printed its arguments are already out, so new ones are dropped.
  if (!calls_.empty() && !calls_.back().head_printed) calls_.back().args = std::move(args);
}

void Output::break_off_calls(size_t depth) {
  while (calls_.size() > depth) {
    OpenCall call = std::move(calls_.back());
    calls_.pop_back();
    // A call whose head was never printed leaves no line at all.
    if (call.head_printed)
      write("trace: " + std::string(2 * calls_.size(), ' ') + "-> " + call.name + " broken off");
  }
}

}  // namespace tevhost
