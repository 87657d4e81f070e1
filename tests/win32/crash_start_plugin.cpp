// A DLL plug-in built with the client library that writes through a null
// pointer in app_initialize, for the Windows host's guard.
#include "tev/tev.h"

namespace {

// Kept where the compiler cannot see that it is null.
volatile int* volatile g_null = nullptr;

}  // namespace

extern "C" int app_initialize(TevWord, TevWord, const char*, const char*, TevWchar*) {
  *g_null = 1;
  return 0;
}

extern "C" int app_terminate(void) { return 0; }
