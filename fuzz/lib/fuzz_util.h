// Small helpers of the library's fuzz targets.
#ifndef TEV_FUZZ_UTIL_H
#define TEV_FUZZ_UTIL_H

#include <cstdio>

namespace tevfuzz {

// Stops the target, naming what was wrong, when ok is false.
inline void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  __builtin_trap();
}

}  // namespace tevfuzz

#endif
