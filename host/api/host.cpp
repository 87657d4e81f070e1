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

std::string hex_address(const void* address) {
  if (address == nullptr) return "null";
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(address)));
  return buf;
}

}  // namespace

Host& current_host() { return *g_host; }

Host::Host(Output& out) : out_(out), display_(out), session_(out, *this) {
  g_host = this;
  install_guard();
  session_.watch_interrupt(interrupt_flag());
  set_model(demo_part());
}

Host::~Host() {
  if (g_host == this) g_host = nullptr;
}

void Host::set_model(Model model) {
  display_.clear();
  model_ = std::move(model);
  records_.clear();
  for (size_t i = 0; i < model_.edges.size(); ++i) records_.push_back(std::make_unique<EdgeRecord>());
}

bool Host::context_ok(TevWord ctx, const char* function) {
  if (ctx == kContext) return true;
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s got the context word 0x%08x, not the host's 0x%08x", function,
                static_cast<unsigned>(ctx), static_cast<unsigned>(kContext));
  out_.note(buf);
  return false;
}

void Host::host_call_begins(const char* name, const std::string& args) {
  last_call_ = {name, args, {}, ++running_calls_, true};
}

void Host::host_call_amends(const std::string& args) {
  if (last_call_.running && last_call_.depth == running_calls_) last_call_.args = args;
}

void Host::host_call_ends(const std::string& result) {
  if (last_call_.running && last_call_.depth == running_calls_) {
    last_call_.result = result;
    last_call_.running = false;
  }
  --running_calls_;
}

TevGeomitemdata* Host::edge_record(int index) {
  EdgeRecord& r = *records_.at(index);
  const Curve& c = model_.edges.at(index).curve;
  std::memset(&r.curve, 0, sizeof r.curve);
  r.curve.head.type = static_cast<int>(c.kind);
  switch (c.kind) {
    case CurveKind::kLine:
      std::copy(c.from.begin(), c.from.end(), r.curve.line.end1);
      std::copy(c.to.begin(), c.to.end(), r.curve.line.end2);
      break;
    case CurveKind::kArc:
    case CurveKind::kCircle:
      std::copy(c.axis1.begin(), c.axis1.end(), r.curve.arc.vector1);
      std::copy(c.axis2.begin(), c.axis2.end(), r.curve.arc.vector2);
      std::copy(c.center.begin(), c.center.end(), r.curve.arc.origin);
      r.curve.arc.start_angle = c.start_angle;
      r.curve.arc.end_angle = c.end_angle;
      r.curve.arc.radius = c.radius;
      break;
    case CurveKind::kEllipse:
    case CurveKind::kSpline:
    case CurveKind::kBspline:
      break;  // the type word only
  }
  r.data.type = static_cast<int>(c.kind);
  r.data.curve = &r.curve;
  return &r.data;
}

std::string Host::describe(const void* address) const {
  return namer_ ? namer_(address) : hex_address(address);
}

int Host::call(const PluginCall& call, const std::function<int()>& invoke) {
  if (crashed()) {
    if (!said_not_called_)
      out_.line("host: the plug-in is not called again after its fault: " + call.role + " is not called");
    said_not_called_ = true;
    return TEV_TK_GENERAL_ERROR;
  }
  return guarded(call, invoke);
}

int Host::call_after_fault(const PluginCall& call, const std::function<int()>& invoke) {
  return guarded(call, invoke);
}

int Host::guarded(const PluginCall& call, const std::function<int()>& invoke) {
  if (out_.tracing())
    out_.begin_call("plug-in " + call.role + (call.function ? " " + describe(call.function) : std::string()),
                    call.args, true);
  const size_t depth = out_.open_calls();
  const int running = running_calls_;
  int result = 0;
  Fault fault;
  if (!run_guarded(invoke, &result, &fault)) {
    // Host calls the plug-in made inside the broken-off call never return.
    out_.break_off_calls(depth);
    report_fault(call, fault, running_calls_ > running);
    running_calls_ = running;
    result = TEV_TK_GENERAL_ERROR;
  }
  out_.end_call(std::to_string(result), "");
  return result;
}

void Host::report_fault(const PluginCall& call, const Fault& fault, bool inside_host_call) {
  begin_fault_report();
  ++faults_;
  // "the action of sample -ex1 (sample.so+0x...)", "user_initialize_plus".
  std::string where =
      call.function != nullptr ? "the " + call.role + " (" + describe(call.function) + ")" : call.role;
  if (!call.args.empty()) where += ", called with " + call.args;
  const std::string what = describe_fault(fault);
  out_.line(std::string(faults_ == 1 ? "host: the plug-in crashed: " : "host: the plug-in crashed again: ") +
            what + " in " + where);
  const std::string last = last_call_.name + "(" + last_call_.args + ")";
  if (last_call_.name.empty())
    out_.line("host: the last host call: none");
  else if (inside_host_call)
    out_.line("host: the fault came inside the host call " + last + ", at what the plug-in passed to it");
  else if (last_call_.running)
    out_.line("host: the last host call: " + last + ", which made this call into the plug-in");
  else
    out_.line("host: the last host call: " + last + " -> " +
              (last_call_.result.empty() ? "(no result)" : last_call_.result));
  if (faults_ == 1) out_.line("host: the plug-in is not called again but for its shutdown; the session ends");
  std::fprintf(stderr, "tevhost: the plug-in crashed in %s%s: %s\n", call.function != nullptr ? "the " : "",
               call.role.c_str(), what.c_str());
  std::fflush(stderr);
  end_fault_report();
}

}  // namespace tevhost
