// The guard around every call into the plug-in. A fault in the plug-in
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGXFSZ), a
// C++ exception that leaves it, a call of exit, or a call that does not
// return within the watchdog's time ends that call instead of the host:
// the call returns to the guard with what happened, and the host reports
// it and ends the session.
//
// The guard jumps back over the frames of the broken-off call (siglongjmp):
// those are the plug-in's, or those of a host function reading what the
// plug-in passed; nothing in them is unwound.
//
// Where the host cannot go on, nothing may allocate and the report is
// written with plain system calls before the process ends with
// kExitPluginCrashed: a fault on a thread the plug-in started, a stop of
// the C library's own (a heap it found corrupt) or a fault inside it while
// the plug-in runs threads (its locks may be held).
//
// Ctrl-C (SIGINT) only raises a flag that the session watches; a second
// Ctrl-C, or SIGTERM, ends the process, naming the call into the plug-in
// that was running and leaving the transcript kept so far on the real
// standard output.
#ifndef TEVHOST_API_GUARD_H
#define TEVHOST_API_GUARD_H

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tevhost {

// What ended a guarded call.
struct Fault {
  enum class Kind { kSignal, kException, kExit, kTimeout };
  Kind kind = Kind::kSignal;
  int signal = 0;              // kSignal
  std::uintptr_t address = 0;  // the faulting address, for SIGSEGV and SIGBUS
  std::uintptr_t code = 0;     // the faulting instruction (kSignal) or the caller of exit (kExit); 0: unknown
  int exit_status = 0;         // kExit
  double seconds = 0;          // kTimeout: the watchdog's time
  std::string exception;       // kException: what() of it, or "a C++ exception"
};

// Installs the handlers of the faults, with a stack of their own (so that
// a plug-in that overflows its stack is caught as well). Later calls do
// nothing.
void install_guard();

// Makes Ctrl-C raise the flag of interrupt_flag() (once: a second Ctrl-C
// ends the process), and SIGTERM end it, as described above.
void catch_interrupt();

// The watchdog: a guarded call that goes `seconds` without the host
// calling into the plug-in again or the call returning is broken off
// (Fault::Kind::kTimeout). 0 turns it off. A call broken off while it is
// inside a host function is broken off when that function returns.
void set_watchdog(double seconds);

// Runs invoke under the guard. `label` names the call for a report that
// cannot allocate ("the action of crash null_write"); it lives as long as
// the call. True with *result when it returned; false with *fault when it
// faulted, threw, called exit or ran out of time.
bool run_guarded(const std::function<int()>& invoke, const char* label, int* result, Fault* fault);

// How many guarded calls are running (nested ones counted), 0 outside
// the plug-in.
int guarded_depth();
// Whether the address lies in the stack of the host's thread (the
// plug-in's frames are there too, between the host's).
bool on_host_stack(const void* address);
// Where the innermost guarded call keeps its state on the host's stack:
// the frames above it (higher addresses) are the host's. Null outside
// every guarded call.
const void* innermost_guard_frame();

// The host tells the guard when the plug-in calls into it and when that
// call returns (the watchdog waits for the return).
void host_call_entered();
void host_call_left();

// The plug-in called exit (or _exit, quick_exit) with the status; the
// exit hook calls this with the caller's address. Inside a guarded call
// on the host's thread the call is broken off (it does not return);
// otherwise it returns and the process ends the usual way. Whether an exit
// is the library's fatal stop (which ends the process with its own status)
// is asked of the predicate first, when one is set.
void plugin_called_exit(int status, std::uintptr_t caller);
void set_fatal_stop_test(std::function<bool(int status, std::uintptr_t caller)> is_fatal_stop);

// The file the plug-in is loaded from, without its directory (empty:
// none), told before it is loaded. Code in the module loaded from
// it is the plug-in's: a fault in it while no call into the plug-in runs
// (its exit-time functions that the system runs as the process ends) is
// reported as the plug-in's and ends the host with the crash status, not
// as the host's own fault.
void set_plugin_file(std::string_view name);

// Exit-time code registered (__cxa_atexit) from the caller's address for
// the module `dso`. The one registered from the plug-in's code is kept:
// plugin_exit_code() returns it (null when none), for running it under the
// guard before the host is gone.
void exit_code_registered(void* dso, std::uintptr_t caller);
void* plugin_exit_code();

// What the host does with its last words before the process ends from a
// report it cannot go on from: the run layer hands the kept transcript to
// the real standard output. Called from a signal handler: the function
// may call only what a handler may. Null: nothing.
void set_last_words(void (*last_words)());

// The plug-in called abort itself (not the C library on its own).
void plugin_called_abort();

// While the host reports a fault, a second fault cannot be reported: it
// ends the process at once with kExitPluginCrashed and one line on
// standard error, so that it cannot loop or hang.
void begin_fault_report();
void end_fault_report();

// Raised by Ctrl-C.
const volatile std::sig_atomic_t* interrupt_flag();

// "SIGSEGV (a bad memory access at 0x0, near null)", "a C++ exception (what)",
// "exit(3)", "no return within 2 seconds".
std::string describe_fault(const Fault& fault);

}  // namespace tevhost

#endif
