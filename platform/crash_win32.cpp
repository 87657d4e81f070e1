// The abnormal end of the fatal stop on Windows: the non-continuable
// structured exception STATUS_NONCONTINUABLE_EXCEPTION, raised at the
// point of failure with no arguments.
#include <cstdlib>

#include <windows.h>

#include "platform/platform.h"

extern "C" void plat_raise_noncontinuable(void) {
  RaiseException(0xC0000025u, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  // A handler cannot resume a non-continuable exception; should one try,
  // the process still must not go on.
  std::abort();
}
