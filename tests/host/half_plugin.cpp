// A shared object that exports only one of the two plug-in entry points.
#include "tev/tev_host.h"

extern "C" TEV_EXPORT int user_initialize_plus(TevWord, TevWord, const char*, const char*, TevWord, TevWchar*,
                                               const char*, TevWord, const char*, TevWord, TevWord,
                                               const HostEntry*, int, int) {
  return 0;
}
