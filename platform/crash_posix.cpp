// The abnormal end of the fatal stop on POSIX: SIGABRT raised at the point
// of failure, which a debugger stops at and a crash handler or core dump
// records with the failing stack.
#include <cstdlib>

#include "platform/platform.h"

extern "C" void plat_raise_noncontinuable(void) { std::abort(); }
