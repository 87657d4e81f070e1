#include "api/guard.h"

#include <setjmp.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>

#include "base/exit_status.h"

namespace tevhost {

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof kFaultSignals / sizeof kFaultSignals[0];

// The state the handlers share with the guard. Signal handlers reach it
// only as globals.
bool g_installed = false;
struct sigaction g_previous[kSignalCount];
// The innermost guarded call, or null outside every guarded call.
sigjmp_buf* volatile g_active = nullptr;
volatile std::sig_atomic_t g_reporting = 0;
volatile std::sig_atomic_t g_interrupted = 0;
volatile std::sig_atomic_t g_signal = 0;
void* volatile g_address = nullptr;
// The handlers' own stack: 64 KiB, well above what they use.
alignas(16) char g_stack[65536];

void write_error(const char* text) {
  ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;
}

void on_fault(int signal, siginfo_t* info, void*) {
  if (g_reporting) {
    write_error("tevhost: another fault while reporting a fault of the plug-in; the host ends here\n");
    _exit(kExitPluginCrashed);
  }
  if (g_active == nullptr) {
    // Not in a call into the plug-in: the host's own fault. The handler that
    // was there before takes it (the default: the process ends with it) when
    // the faulting instruction runs again.
    for (int i = 0; i < kSignalCount; ++i)
      if (kFaultSignals[i] == signal) sigaction(signal, &g_previous[i], nullptr);
    if (signal == SIGABRT) raise(SIGABRT);
    return;
  }
  g_signal = signal;
  g_address = (signal == SIGSEGV || signal == SIGBUS) && info != nullptr ? info->si_addr : nullptr;
  siglongjmp(*g_active, 1);
}

void on_interrupt(int) { g_interrupted = 1; }

}  // namespace

void install_guard() {
  if (g_installed) return;
  g_installed = true;
  stack_t stack{};
  stack.ss_sp = g_stack;
  stack.ss_size = sizeof g_stack;
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_sigaction = on_fault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) sigaction(kFaultSignals[i], &action, &g_previous[i]);
}

void catch_interrupt() {
  // Ctrl-C breaks off a wait for input (no SA_RESTART); the second one is
  // the default again.
  struct sigaction interrupt {};
  interrupt.sa_handler = on_interrupt;
  interrupt.sa_flags = SA_RESETHAND;
  sigemptyset(&interrupt.sa_mask);
  sigaction(SIGINT, &interrupt, nullptr);
}

bool run_guarded(const std::function<int()>& invoke, int* result, Fault* fault) {
  sigjmp_buf here;
  sigjmp_buf* const outer = g_active;
  if (sigsetjmp(here, 1) != 0) {
    g_active = outer;
    *fault = Fault{g_signal, reinterpret_cast<std::uintptr_t>(g_address), {}};
    return false;
  }
  g_active = &here;
  try {
    *result = invoke();
  } catch (const std::exception& e) {
    g_active = outer;
    *fault = Fault{0, 0, std::string("a C++ exception (") + e.what() + ")"};
    return false;
  } catch (...) {
    g_active = outer;
    *fault = Fault{0, 0, "a C++ exception"};
    return false;
  }
  g_active = outer;
  return true;
}

void begin_fault_report() { g_reporting = 1; }
void end_fault_report() { g_reporting = 0; }

const volatile std::sig_atomic_t* interrupt_flag() { return &g_interrupted; }

std::string describe_fault(const Fault& fault) {
  switch (fault.signal) {
    case 0:
      return fault.exception;
    case SIGSEGV:
    case SIGBUS: {
      std::string text =
          fault.signal == SIGSEGV ? "SIGSEGV (a bad memory access" : "SIGBUS (a bad memory access";
      // Near null the address says what happened (a null pointer and an
      // offset) and is the same in every run; elsewhere it is not shown.
      if (fault.address < 4096) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " at 0x%x", static_cast<unsigned>(fault.address));
        text += buf;
        text += ", near null";
      }
      return text + ")";
    }
    case SIGFPE:
      return "SIGFPE (an arithmetic fault, such as a division by zero)";
    case SIGILL:
      return "SIGILL (an illegal instruction)";
    case SIGABRT:
      return "SIGABRT (abort was called)";
  }
  return "signal " + std::to_string(fault.signal);
}

}  // namespace tevhost
