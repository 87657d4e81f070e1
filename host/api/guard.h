// The guard around every call into the plug-in. A fault in the plug-in
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) or a C++ exception that
// leaves it ends that call instead of the host: the call returns to the
// guard with what happened, and the host reports it and ends the session.
//
// The guard jumps back over the frames of the faulting call (siglongjmp):
// those are the plug-in's, or those of a host function reading what the
// plug-in passed; nothing in them is unwound.
//
// Ctrl-C (SIGINT) only raises a flag that the session watches; a second
// Ctrl-C ends the process the usual way.
#ifndef TEVHOST_API_GUARD_H
#define TEVHOST_API_GUARD_H

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>

namespace tevhost {

// What ended a guarded call.
struct Fault {
  int signal = 0;              // 0 for an exception
  std::uintptr_t address = 0;  // the faulting address, for SIGSEGV and SIGBUS
  std::string exception;       // what() of an exception, or "an exception"
};

// Installs the handlers of the faults, with a stack of their own (so that
// a plug-in that overflows its stack is caught as well). Later calls do
// nothing.
void install_guard();

// Makes Ctrl-C raise the flag of interrupt_flag() (once: a second Ctrl-C
// ends the process the usual way).
void catch_interrupt();

// Runs invoke under the guard. True with *result when it returned; false
// with *fault when it faulted or threw.
bool run_guarded(const std::function<int()>& invoke, int* result, Fault* fault);

// While the host reports a fault, a second fault cannot be reported: it
// ends the process at once with kExitPluginCrashed and one line on
// standard error, so that it cannot loop or hang.
void begin_fault_report();
void end_fault_report();

// Raised by Ctrl-C.
const volatile std::sig_atomic_t* interrupt_flag();

// "SIGSEGV (a bad memory access at 0x0, near null)", "a C++ exception (what)".
std::string describe_fault(const Fault& fault);

}  // namespace tevhost

#endif
