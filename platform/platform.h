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

// Conversion between narrow text in a code page and wide text. A code
// page is a Windows code page number; PLAT_CP_ACP is the system's ANSI code
// page. Windows builds call MultiByteToWideChar, WideCharToMultiByte and
// IsDBCSLeadByteEx themselves; POSIX builds convert with iconv and behave
// the same way: a length of -1 takes the text with its terminator, a
// capacity of 0 asks for the size, and a result of 0 is a failure whose
// code plat_last_error gives (as GetLastError). Which code page a text is
// in is for the caller to know; this layer knows nothing of languages.
enum {
  PLAT_CP_ACP = 0,
  PLAT_MB_PRECOMPOSED = 0x1,
  PLAT_MB_ERR_INVALID_CHARS = 0x8,
  PLAT_WC_DEFAULTCHAR = 0x40,
  PLAT_WC_COMPOSITECHECK = 0x200,
  PLAT_ERROR_INVALID_PARAMETER = 87,
  PLAT_ERROR_INSUFFICIENT_BUFFER = 122,
  PLAT_ERROR_INVALID_FLAGS = 1004,
  PLAT_ERROR_NO_UNICODE_TRANSLATION = 1113
};
int plat_mb_to_wide(unsigned codepage, unsigned flags, const char* src, int src_bytes, TevWchar* dst,
                    int dst_units);
int plat_wide_to_mb(unsigned codepage, unsigned flags, const TevWchar* src, int src_units, char* dst,
                    int dst_bytes);
int plat_is_lead_byte(unsigned codepage, unsigned char byte);
// The most bytes one character of the code page takes (as GetCPInfo's
// MaxCharSize): 1 for a single-byte code page, 2 for a double-byte one,
// more for UTF-8 and the like; 0 for a code page that cannot be used.
int plat_codepage_max_char_bytes(unsigned codepage);
unsigned long plat_last_error(void);
// Name of a code page, such as "CP932" ("CP1252" for the ANSI code page of
// a Windows system set up for Western Europe).
const char* plat_codepage_name(unsigned codepage);
#ifndef _WIN32
// The code page of a name: an iconv name ("CP932", "UTF-8", "GB18030",
// "ISO-8859-5", ...) or a bare code page number ("932", "65001"); 0 when
// iconv cannot convert it.
unsigned plat_codepage_from_name(const char* name);
#endif
// Puts the entry "NAME=VALUE" into the process environment; the
// environment keeps a copy of its own. 0 on success.
int plat_put_env_copy(const char* entry);

TEV_EXTERN_C_END

#endif
