// The guard around every call into the plug-in, Windows form. A structured
// exception that nothing in the plug-in handles (an access violation, a
// division by zero, an illegal instruction, a stack overflow, the library's
// non-continuable fatal stop) reaches the process's unhandled-exception
// filter; abort, which is also where a C++ exception leaving a DLL ends
// (the DLL's own unwinder cannot pass the host's frames), raises SIGABRT
// in the C runtime. Inside a guarded call on the host's thread both jump
// back to the guard (longjmp, which unwinds the exception's own frames as
// an __except block would). The plug-in's own __try blocks and handlers
// see their exceptions first, as they do in Vorn.
//
// Faults are described with the POSIX names of the same faults, so that a
// report reads the same from both hosts.
#include <windows.h>

#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <io.h>

#include "api/guard.h"
#include "base/exit_status.h"

namespace tevhost {

namespace {

// The state the filter and the SIGABRT handler share with the guard: they
// reach it only as globals.
bool g_installed = false;
// The innermost guarded call, or null outside every guarded call.
std::jmp_buf* volatile g_active = nullptr;
volatile DWORD g_thread = 0;
volatile std::sig_atomic_t g_reporting = 0;
volatile std::sig_atomic_t g_interrupted = 0;
volatile int g_signal = 0;
volatile std::uintptr_t g_address = 0;
LPTOP_LEVEL_EXCEPTION_FILTER g_previous_filter = nullptr;

void write_error(const char* text) {
  int ignored = _write(2, text, static_cast<unsigned>(std::strlen(text)));
  (void)ignored;
}

bool in_guarded_call() { return g_active != nullptr && GetCurrentThreadId() == g_thread; }

// The POSIX signal of an exception code; 0 for one that is not a fault.
int signal_of(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_STACK_OVERFLOW:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
      return SIGSEGV;
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_STACK_CHECK:
      return SIGFPE;
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
      return SIGILL;
    case EXCEPTION_NONCONTINUABLE_EXCEPTION:  // the library's fatal stop
      return SIGABRT;
  }
  // Any other error-severity code is a fault of its own kind.
  return (code & 0xF0000000u) == 0xC0000000u ? SIGSEGV : 0;
}

[[noreturn]] void jump_back(int signal, std::uintptr_t address) {
  g_signal = signal;
  g_address = address;
  std::longjmp(*g_active, 1);
}

LONG WINAPI on_exception(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  const int signal = signal_of(record->ExceptionCode);
  if (signal != 0 && g_reporting) {
    write_error("tevhost: another fault while reporting a fault of the plug-in; the host ends here\n");
    _exit(kExitPluginCrashed);
  }
  if (signal == 0 || !in_guarded_call())
    return g_previous_filter != nullptr ? g_previous_filter(info) : EXCEPTION_CONTINUE_SEARCH;
  // Only an access's own address is shown (near null); a stack overflow
  // has none.
  std::uintptr_t address = ~std::uintptr_t{0};
  if ((record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION || record->ExceptionCode == EXCEPTION_IN_PAGE_ERROR) &&
      record->NumberParameters >= 2)
    address = static_cast<std::uintptr_t>(record->ExceptionInformation[1]);
  jump_back(signal, address);
}

void on_abort(int) {
  if (g_reporting) {
    write_error("tevhost: another fault while reporting a fault of the plug-in; the host ends here\n");
    _exit(kExitPluginCrashed);
  }
  if (!in_guarded_call()) {
    // The host's own abort: it ends the process the usual way.
    std::signal(SIGABRT, SIG_DFL);
    std::raise(SIGABRT);
    _exit(3);
  }
  // The C runtime set SIGABRT back to the default before calling; the next
  // call into the plug-in needs the guard again.
  std::signal(SIGABRT, on_abort);
  jump_back(SIGABRT, 0);
}

// Runs on a thread of the console's: it only raises the flag. The C
// runtime has set SIGINT back to the default, so a second Ctrl-C ends the
// process.
void on_interrupt(int) { g_interrupted = 1; }

}  // namespace

void install_guard() {
  if (g_installed) return;
  g_installed = true;
  // Room for the filter after a stack overflow has used up the guard page.
  ULONG guarantee = 64 * 1024;
  SetThreadStackGuarantee(&guarantee);
  // No dialog box for a fault: the host reports it.
  SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  g_previous_filter = SetUnhandledExceptionFilter(on_exception);
  std::signal(SIGABRT, on_abort);
}

void catch_interrupt() { std::signal(SIGINT, on_interrupt); }

bool run_guarded(const std::function<int()>& invoke, int* result, Fault* fault) {
  std::jmp_buf here;
  std::jmp_buf* const outer = g_active;
  const DWORD outer_thread = g_thread;
  if (setjmp(here) != 0) {
    g_active = outer;
    g_thread = outer_thread;
    *fault = Fault{};
    fault->signal = g_signal;
    fault->address = g_address;
    return false;
  }
  g_thread = GetCurrentThreadId();
  g_active = &here;
  try {
    *result = invoke();
  } catch (const std::exception& e) {
    g_active = outer;
    g_thread = outer_thread;
    *fault = Fault{0, 0, std::string("a C++ exception (") + e.what() + ")"};
    return false;
  } catch (...) {
    g_active = outer;
    g_thread = outer_thread;
    *fault = Fault{0, 0, "a C++ exception"};
    return false;
  }
  g_active = outer;
  g_thread = outer_thread;
  return true;
}

void begin_fault_report() { g_reporting = 1; }
void end_fault_report() { g_reporting = 0; }

const volatile std::sig_atomic_t* interrupt_flag() { return &g_interrupted; }

std::string describe_fault(const Fault& fault) {
  switch (fault.signal) {
    case 0:
      return fault.exception;
    case SIGSEGV: {
      std::string text = "SIGSEGV (a bad memory access";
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
