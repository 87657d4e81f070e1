/*
 * Implements the host object, which the host functions find through a global pointer, and runs
 * every call into the plug-in under the guard. Constructing a Host makes it current, installs the
 * guard and loads the demo part. Before each guarded call, three counts are saved: the trace's
 * open calls, the running host calls and the host-call serial. When run_guarded reports a fault,
 * these counts let the trace close the calls that never returned, and let report_fault tell
 * whether the fault came inside a host call. After the first fault, call refuses every call, while
 * call_after_fault still runs the plug-in's shutdown.
 */
#include "api/host.h"

#include <cstdio>
#include <cstring>

#include "api/guard.h"
#include "model/demo_part.h"
#include "tev/tev_status.h"

namespace tevhost {

namespace {

// The running host; set while one exists. The host functions are plain
// functions the plug-in calls through the entry table, so this is how they
// find it.
Host* g_host = nullptr;

// Used by describe when no namer is set: null reads "null", and any other address reads as "0x"
// with lowercase hex, so address 32512 reads "0x7f00".
std::string hex_address(const void* address) {
  if (address == nullptr) return "null";
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(address)));
  return buf;
}

}  // namespace

// Dereferences g_host with no check, so it may be called only while a Host exists.
Host& current_host() { return *g_host; }

Host::Host(Output& out) : out_(out), display_(out), session_(out, *this), stand_ins_(out) {
  g_host = this;
  session_.keep_stubs_in(&stand_ins_);
  install_guard();
  session_.watch_interrupt(interrupt_flag());
  set_model(demo_part());
}

// Clears g_host only if it still points here, so destroying an older host after a newer one was
// made leaves the newer one current.
Host::~Host() {
  if (g_host == this) g_host = nullptr;
}

// Clears the display before the model is replaced, and rebuilds the records from the new model, so
// that no highlight or curve record refers to the old model's items.
void Host::set_model(Model model) {
  display_.clear();
  model_ = std::move(model);
  records_.reset(model_);
  mesh_normals_.clear();
}

// Both refusals leave a note, and callers turn false into TEV_TK_BAD_CONTEXT. The closed check
// comes first, so after close_to_calls even the right word is refused. A word of 1 reads "... got
// the context word 0x00000001, not the host's 0x7e570001".
bool Host::context_ok(TevWord ctx, const char* function) {
  if (closed_) {
    out_.note(std::string(function) + " is called after the session ended; refused");
    return false;
  }
  if (ctx == kContext) return true;
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s got the context word 0x%08x, not the host's 0x%08x", function,
                static_cast<unsigned>(ctx), static_cast<unsigned>(kContext));
  out_.note(buf);
  return false;
}

void Host::host_call_begins(const char* name, const std::string& args) {
  // First: from here on the watchdog puts off breaking the call off until
  // the host call returns, so it never breaks off the record of the call
  // half written, nor with the call counted here but not in the guard.
  host_call_entered();
  // depth counts the running host calls including this one, and serial counts every call begun. A
  // nested host call from a callback takes over last_call_, so the outer call's amends and end
  // find a depth that does not match and change nothing.
  last_call_ = {name, args, {}, ++running_calls_, true, ++calls_begun_};
}

void Host::host_call_amends(const std::string& args) {
  if (last_call_.running && last_call_.depth == running_calls_) last_call_.args = args;
}

void Host::host_call_ends(const std::string& result) {
  if (last_call_.running && last_call_.depth == running_calls_) {
    last_call_.result = result;
    last_call_.running = false;
  }
  // The count drops whether or not the record matched, which keeps it in step with
  // host_call_begins.
  --running_calls_;
  // Last: a call the watchdog broke off while it was in here ends now.
  host_call_left();
}

std::string Host::describe(const void* address) const {
  return namer_ ? namer_(address) : hex_address(address);
}

// The refusal is written to the transcript once, but every refused call returns
// TEV_TK_GENERAL_ERROR.
int Host::call(const PluginCall& call, const std::function<int()>& invoke) {
  if (crashed()) {
    if (!said_not_called_)
      out_.line("host: the plug-in is not called again after its fault: " + call.role + " is not called");
    said_not_called_ = true;
    return TEV_TK_GENERAL_ERROR;
  }
  return guarded(call, invoke);
}

// Skips the crashed check, so the shutdown still runs under the guard.
int Host::call_after_fault(const PluginCall& call, const std::function<int()>& invoke) {
  return guarded(call, invoke);
}

int Host::guarded(const PluginCall& call, const std::function<int()>& invoke) {
  if (out_.tracing())
    out_.begin_call("plug-in " + call.role + (call.function ? " " + describe(call.function) : std::string()),
                    call.args, true);
  int result = TEV_TK_GENERAL_ERROR;
  // Past kMaxNesting (64) nested guarded calls the call is refused, and the trace call opened
  // above is closed with the error result.
  if (guarded_depth() >= kMaxNesting) {
    out_.note(call.role + " is not called: the calls into the plug-in are nested " +
              std::to_string(guarded_depth()) + " deep, through host calls that call back; the host " +
              "refuses to go deeper");
    out_.end_call(std::to_string(result), "");
    return result;
  }
  // These three counts are saved so that after a fault the host knows how many trace calls to
  // break off, whether a host call was still counted as running, and whether any host call began
  // in this callback.
  const size_t depth = out_.open_calls();
  const int running = running_calls_;
  const unsigned calls_before = calls_begun_;
  // "the action of sample -ex1 (sample.so+0x...)", "user_initialize_plus",
  // ready before the call for a report that cannot allocate.
  const std::string where =
      call.function != nullptr ? "the " + call.role + " (" + describe(call.function) + ")" : call.role;
  Fault fault;
  // where is built before the call, so its c_str stays valid for a report that cannot allocate.
  if (!run_guarded(invoke, where.c_str(), &result, &fault)) {
    // Host calls the plug-in made inside the broken-off call never return.
    out_.break_off_calls(depth);
    report_fault(call, where, fault, running_calls_ > running, calls_before);
    // Host calls cut short by the jump never reached host_call_ends, so the running count is put
    // back here.
    running_calls_ = running;
    result = TEV_TK_GENERAL_ERROR;
  }
  out_.end_call(std::to_string(result), "");
  return result;
}

void Host::report_fault(const PluginCall& call, std::string where, const Fault& fault, bool inside_host_call,
                        unsigned calls_before) {
  // From here on, a second fault ends the process at once instead of entering this report again.
  begin_fault_report();
  ++faults_;
  if (!call.args.empty()) where += ", called with " + call.args;
  const std::string what = describe_fault(fault);
  // faults_ is 1 only for the first fault. A later one, such as one in the shutdown through
  // call_after_fault, reads "crashed again" and does not repeat the line that the session ends.
  const char* again = faults_ == 1 ? "" : " again";
  std::string head;
  switch (fault.kind) {
    case Fault::Kind::kExit:
      head = std::string("host: the plug-in ended the process") + again + " (exit " +
             std::to_string(fault.exit_status) + ") in ";
      break;
    case Fault::Kind::kTimeout:
      head = std::string("host: the plug-in did not return") + again + ": " + what + " in ";
      break;
    default:
      head = std::string("host: the plug-in crashed") + again + ": " + what + " in ";
  }
  out_.line(head + where);
  if (fault.code != 0)
    out_.line(std::string(fault.kind == Fault::Kind::kExit ? "host: exit was called at " : "host: the fault is at ") +
              describe(reinterpret_cast<const void*>(fault.code)));
  // Picks one line: no host call at all; a fault while a host call was still counted; a running
  // host call that called into the plug-in; a last call that began before this callback (serial 4
  // with calls_before 4); or a finished call of this callback with its result.
  const std::string last = last_call_.name + "(" + last_call_.args + ")";
  if (last_call_.name.empty())
    out_.line("host: the last host call: none");
  else if (inside_host_call)
    out_.line("host: the fault came inside the host call " + last + ", at what the plug-in passed to it");
  else if (last_call_.running)
    out_.line("host: the last host call: " + last + ", which made this call into the plug-in");
  else if (last_call_.serial <= calls_before)
    out_.line("host: no host call in this callback");
  else
    out_.line("host: the last host call: " + last + " -> " +
              (last_call_.result.empty() ? "(no result)" : last_call_.result));
  if (faults_ == 1)
    out_.line(shutdown_follows_ ? "host: the plug-in is not called again but for its shutdown; the session ends"
                                : "host: the plug-in is not called again; the session ends");
  // A one-line summary also goes to standard error, and is flushed before the report ends.
  std::fprintf(stderr, "tevhost: the plug-in %s in %s%s: %s\n",
               fault.kind == Fault::Kind::kExit ? "ended the process" : "crashed",
               call.function != nullptr ? "the " : "", call.role.c_str(), what.c_str());
  std::fflush(stderr);
  end_fault_report();
}

}  // namespace tevhost
