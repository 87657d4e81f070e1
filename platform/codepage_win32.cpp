// The narrow code page on Windows: the system's ANSI code page, through
// the Win32 calls themselves. Wide units are 16 bits on both sides.
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <windows.h>

static_assert(sizeof(wchar_t) == sizeof(TevWchar), "Win32 wide characters are 16-bit units");

extern "C" int plat_mb_to_wide(unsigned flags, const char* src, int src_bytes, TevWchar* dst, int dst_units) {
  return MultiByteToWideChar(CP_ACP, flags, src, src_bytes, reinterpret_cast<wchar_t*>(dst), dst_units);
}

extern "C" int plat_wide_to_mb(unsigned flags, const TevWchar* src, int src_units, char* dst, int dst_bytes) {
  return WideCharToMultiByte(CP_ACP, flags, reinterpret_cast<const wchar_t*>(src), src_units, dst, dst_bytes,
                             nullptr, nullptr);
}

extern "C" int plat_is_lead_byte(unsigned char byte) { return IsDBCSLeadByte(byte) ? 1 : 0; }

extern "C" unsigned long plat_last_error(void) { return GetLastError(); }

extern "C" const char* plat_codepage_name(void) {
  static char name[16];
  std::snprintf(name, sizeof name, "CP%u", static_cast<unsigned>(GetACP()));
  return name;
}

// _putenv copies the entry into the environment.
extern "C" int plat_put_env_copy(const char* entry) { return _putenv(entry) == 0 ? 0 : -1; }
