// Error reports and the fatal stop. Every line goes to standard output
// through printf; the library opens no window.
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"
#include "tev/tev_diag.h"

namespace {

void print_report(const char* location, const char* text) {
  std::printf("%s:  %s\n", location != nullptr ? location : "", text != nullptr ? text : "");
}

}  // namespace

// No recovery point is ever set up, so the raise of code 2 ends here and
// the caller goes on.
extern "C" void error_break(const char* text) { dbg_err_crash("error_break", text); }

extern "C" void report_memory_error(const char* location, const char* text) {
  print_report(location, text);
  error_break("Memory error.");
}

extern "C" void report_fatal(const char* location, const char* text) {
  print_report(location, text);
  crash();
}

// ALLOW_CRASH is read at every stop, never cached, so that a debugging
// session can switch it on in a running host.
extern "C" void crash(void) {
  if (std::getenv("ALLOW_CRASH") != nullptr) {
    std::printf("Allowing crash: crash()\n");
    // The abnormal end bypasses the runtime's exit processing.
    std::fflush(stdout);
    plat_raise_noncontinuable();
  }
  std::printf("Serious internal error; cannot continue.\n");
  std::exit(2);
}
