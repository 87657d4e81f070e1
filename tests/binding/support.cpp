#include "support.h"

#include <cstdarg>

#include "binding/binding_internal.h"
#include "binding/entry_info.h"

namespace bindtest {

std::vector<HookCall>& hook_calls() {
  static std::vector<HookCall> calls;
  return calls;
}

void forget_resolved_entries() {
  for (int i = 0; i < tevbind::entry_info_count; ++i) tevbind::entry_info[i].site->cache = nullptr;
}

void use_table(const HostEntry* table, int count, TevWord context) {
  tevbind::host_context = context;
  tevbind::entry_table = table;
  tevbind::entry_count = count;
  forget_resolved_entries();
  hook_calls().clear();
  tevbind::lookups = 0;
}

}  // namespace bindtest

// The serious-error hook as the binding tests see it: the test programs are
// linked with --wrap=dbg_err_crash, so every call of the library's hook
// lands here and is recorded. Like the real hook it has no effect otherwise.
extern "C" int __wrap_dbg_err_crash(const char* location, const char* format, ...) {
  bindtest::hook_calls().push_back(
      {location != nullptr ? location : "(null)", format != nullptr ? format : "(null)"});
  return 0;
}
