// The plug-in's ways out of the process, taken over by the host program:
// exit, _exit and _Exit (a plug-in that ends the process inside a guarded
// call ends only that call), abort (to tell the plug-in's own call from a
// stop of the C library's), and the registration of exit-time code
// (__cxa_atexit: the host runs the plug-in's under the guard when it
// unloads it). The program exports these names, so the plug-in's calls
// bind to them before the C library's; each passes on to the C library's
// own. Part of the program only, never of a library a test links.
#include <dlfcn.h>

#include <cstdint>

#include "api/guard.h"

namespace {

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using ExitFunction = void (*)(int);
using AbortFunction = void (*)();
using AtExitFunction = int (*)(void (*)(void*), void*, void*);

// Looked up before main, while nothing has gone wrong yet.
const ExitFunction real_exit = next<ExitFunction>("exit");
const ExitFunction real_underscore_exit = next<ExitFunction>("_exit");
const ExitFunction real_capital_exit = next<ExitFunction>("_Exit");
const AbortFunction real_abort = next<AbortFunction>("abort");

// The call instruction, within the calling function: its return address
// may lie past the function's end when the call is its last instruction.
std::uintptr_t caller_of(void* return_address) { return reinterpret_cast<std::uintptr_t>(return_address) - 1; }

}  // namespace

extern "C" {

[[noreturn]] void exit(int status) {
  tevhost::plugin_called_exit(status, caller_of(__builtin_return_address(0)));
  real_exit(status);
  __builtin_unreachable();
}

[[noreturn]] void _exit(int status) {
  tevhost::plugin_called_exit(status, caller_of(__builtin_return_address(0)));
  real_underscore_exit(status);
  __builtin_unreachable();
}

[[noreturn]] void _Exit(int status) {
  tevhost::plugin_called_exit(status, caller_of(__builtin_return_address(0)));
  real_capital_exit(status);
  __builtin_unreachable();
}

[[noreturn]] void abort() {
  tevhost::plugin_called_abort();
  real_abort();
  __builtin_unreachable();
}

int __cxa_atexit(void (*function)(void*), void* argument, void* dso) {
  // Looked up at the first call: the C++ runtime registers before this
  // file's own initialisers have run.
  static const AtExitFunction real_cxa_atexit = next<AtExitFunction>("__cxa_atexit");
  tevhost::exit_code_registered(dso, caller_of(__builtin_return_address(0)));
  return real_cxa_atexit(function, argument, dso);
}

}  // extern "C"
