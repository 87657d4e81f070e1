// Code pages on Windows: the Win32 calls themselves. Wide units are 16
// bits on both sides.
#include <windows.h>

#include <cstdio>

#include "platform/platform.h"

static_assert(sizeof(wchar_t) == sizeof(TevWchar), "Win32 wide characters are 16-bit units");

namespace {

// UTF-8 and GB18030 (the ANSI code page may be either) refuse the
// composition and default-character flags with ERROR_INVALID_FLAGS; for
// them only the strict flag is passed on, as the POSIX stand-in ignores
// the others.
unsigned flags_for(unsigned codepage, unsigned flags, unsigned strict) {
  const unsigned number = codepage == PLAT_CP_ACP ? GetACP() : codepage;
  return number == CP_UTF8 || number == 54936 ? flags & strict : flags;
}

}  // namespace

extern "C" int plat_mb_to_wide(unsigned codepage, unsigned flags, const char* src, int src_bytes,
                               TevWchar* dst, int dst_units) {
  return MultiByteToWideChar(codepage, flags_for(codepage, flags, MB_ERR_INVALID_CHARS), src, src_bytes,
                             reinterpret_cast<wchar_t*>(dst), dst_units);
}

extern "C" int plat_wide_to_mb(unsigned codepage, unsigned flags, const TevWchar* src, int src_units,
                               char* dst, int dst_bytes) {
  return WideCharToMultiByte(codepage, flags_for(codepage, flags, WC_ERR_INVALID_CHARS),
                             reinterpret_cast<const wchar_t*>(src), src_units, dst, dst_bytes, nullptr, nullptr);
}

extern "C" int plat_is_lead_byte(unsigned codepage, unsigned char byte) {
  return IsDBCSLeadByteEx(codepage, byte) ? 1 : 0;
}

extern "C" int plat_codepage_max_char_bytes(unsigned codepage) {
  CPINFO info;
  return GetCPInfo(codepage, &info) ? static_cast<int>(info.MaxCharSize) : 0;
}

extern "C" unsigned long plat_last_error(void) { return GetLastError(); }

extern "C" const char* plat_codepage_name(unsigned codepage) {
  static char name[16];
  std::snprintf(name, sizeof name, "CP%u",
                codepage == PLAT_CP_ACP ? static_cast<unsigned>(GetACP()) : codepage);
  return name;
}
