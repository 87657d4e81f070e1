// The few system services the library needs, behind one small interface:
// Windows builds call the real Win32 functions, POSIX builds use our own
// equivalents. Functions are added here as the library needs them.
#ifndef TEV_PLATFORM_H
#define TEV_PLATFORM_H

#include "tev/tev_base.h"

TEV_EXTERN_C_BEGIN

// Ends the process abnormally at the point of the call, so that a debugger
// or crash handler sees where it stopped: on Windows the non-continuable
// structured exception 0xC0000025, on POSIX abort() (SIGABRT).
TEV_NORETURN void plat_raise_noncontinuable(void);

// 1 when path names an existing directory, else 0. On POSIX "\" counts as
// a path separator, so the library's backslash paths work there too.
int plat_is_directory(const char* path);

TEV_EXTERN_C_END

#endif
