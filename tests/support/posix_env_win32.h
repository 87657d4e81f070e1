// setenv and unsetenv, which the tests use and the Windows C runtime lacks
// (it has _putenv_s). Included before every test source of the Windows
// build.
#ifndef TEV_TESTS_POSIX_ENV_WIN32_H
#define TEV_TESTS_POSIX_ENV_WIN32_H

#ifdef __cplusplus
#include <cstdlib>
#else
#include <stdlib.h>
#endif

static inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && getenv(name) != NULL) return 0;
  return _putenv_s(name, value);
}

// An empty value removes the variable.
static inline int unsetenv(const char* name) { return _putenv_s(name, ""); }

#endif
