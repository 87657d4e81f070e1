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

// The narrow code page of text conversion. On Windows it is the system's
// ANSI code page (CP_ACP) and these are the Win32 calls themselves; on
// POSIX it is a code page chosen from the current language (CP932 for
// language 1), or the one named by the environment variable TEV_CODEPAGE,
// converted with iconv. The functions behave like MultiByteToWideChar,
// WideCharToMultiByte, IsDBCSLeadByte and GetLastError: a length of -1
// takes the text with its terminator, a capacity of 0 asks for the size,
// and a result of 0 is a failure whose code plat_last_error gives.
enum {
  PLAT_MB_PRECOMPOSED = 0x1,
  PLAT_MB_ERR_INVALID_CHARS = 0x8,
  PLAT_WC_DEFAULTCHAR = 0x40,
  PLAT_WC_COMPOSITECHECK = 0x200,
  PLAT_ERROR_INVALID_PARAMETER = 87,
  PLAT_ERROR_INSUFFICIENT_BUFFER = 122,
  PLAT_ERROR_INVALID_FLAGS = 1004,
  PLAT_ERROR_NO_UNICODE_TRANSLATION = 1113
};
int plat_mb_to_wide(unsigned flags, const char* src, int src_bytes, TevWchar* dst, int dst_units);
int plat_wide_to_mb(unsigned flags, const TevWchar* src, int src_units, char* dst, int dst_bytes);
int plat_is_lead_byte(unsigned char byte);
unsigned long plat_last_error(void);
// Name of the narrow code page in use, such as "CP932".
const char* plat_codepage_name(void);
// Puts the entry "NAME=VALUE" into the process environment; the
// environment keeps a copy of its own. 0 on success.
int plat_put_env_copy(const char* entry);

TEV_EXTERN_C_END

#endif
