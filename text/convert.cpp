// Conversion between narrow strings (EUC-JP in language 1, the narrow
// code page otherwise) and wide strings of 16-bit units.
//
// The path depends on the language, read at every call: language 1 goes
// through the EUC-JP converters, the other multibyte languages convert the
// whole string in one system call, the single-byte languages convert one
// character at a time.
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "tev/tev_text.h"
#include "text/text_internal.h"

namespace {

enum class Path { euc, whole_string, per_character };

Path path_of(int language) {
  if (language == 1) return Path::euc;
  return lang_is_multibyte(language) ? Path::whole_string : Path::per_character;
}

// One wide unit from the 1 or 2 bytes at src; 0 when the system gives
// anything but exactly one unit.
TevWchar one_unit(unsigned codepage, const unsigned char* src, int n) {
  TevWchar unit = 0;
  int r = plat_mb_to_wide(codepage, PLAT_MB_PRECOMPOSED, reinterpret_cast<const char*>(src), n, &unit, 1);
  return r == 1 ? unit : 0;
}

// Reads an EUC-JP text one byte at a time. At the terminator, and at a
// byte 0xFF, it gives the end mark and stays there.
class EucReader {
 public:
  static constexpr int kEnd = -1;
  explicit EucReader(const char* src) : p_(reinterpret_cast<const unsigned char*>(src)) {}
  int next() {
    const int b = peek();
    if (b != kEnd) ++p_;
    return b;
  }
  int peek() const { return *p_ == 0 || *p_ == 0xFF ? kEnd : *p_; }

 private:
  const unsigned char* p_;
};

bool in_range(int b, int low, int high) { return b >= low && b <= high; }

// Appends n bytes to a narrow destination of a fixed capacity (the
// terminator's byte excluded). False when they do not fit.
struct NarrowOut {
  unsigned char* p;
  size_t left;
  bool put(const unsigned char* bytes, size_t n) {
    if (n > left) return false;
    std::memcpy(p, bytes, n);
    p += n;
    left -= n;
    return true;
  }
};

}  // namespace

extern "C" int wstrlen(const TevWchar* s) {
  if (s == nullptr) return 0;
  int n = 0;
  while (s[n] != 0) ++n;
  return n;
}

extern "C" TevWchar* strtows(TevWchar* dst, const char* src) {
  int language = lang_get();
  if (src == nullptr || dst == nullptr) {
    std::printf("STRTOWS :  Illegal NULL pointer !!!");
    return nullptr;
  }
  switch (path_of(language)) {
    case Path::euc:
      euc_str_to_unicode_str(dst, src);
      break;
    case Path::per_character: {
      TevWchar* out = dst;
      while (*src != '\0') {
        int used = tev_mbtowc(out, src);
        if (used == -1) break;
        src += used;
        ++out;
      }
      *out = 0;
      break;
    }
    case Path::whole_string: {
      int capacity = static_cast<int>(std::strlen(src)) + 1;
      if (plat_mb_to_wide(tevtext::codepage_of(language), PLAT_MB_PRECOMPOSED, src, -1, dst, capacity) < 1) {
        std::printf("strtows:Error - %d\n", static_cast<int>(plat_last_error()));
        dst[0] = 0;  // what the failed call left has no terminator
      }
      break;
    }
  }
  return dst;
}

extern "C" char* wstostr(char* dst, const TevWchar* src) {
  int language = lang_get();
  if (src == nullptr || dst == nullptr) {
    std::printf("WSTOSTR :  Illegal NULL pointer !!!");
    return nullptr;
  }
  size_t n = static_cast<size_t>(wstrlen(src));
  switch (path_of(language)) {
    case Path::euc:
      unicode_str_to_euc_str(dst, src);
      break;
    case Path::per_character: {
      // Callers provide 3n + 1 bytes; a character that would not fit ends
      // the text (only code pages with characters of 4 bytes get there).
      NarrowOut out{reinterpret_cast<unsigned char*>(dst), 3 * n};
      for (const TevWchar* unit = src; *unit != 0; ++unit) {
        unsigned char bytes[4];
        int r = tev_wctomb(reinterpret_cast<char*>(bytes), *unit);
        if (r == -1 || !out.put(bytes, static_cast<size_t>(r))) break;
      }
      *out.p = 0;
      break;
    }
    case Path::whole_string: {
      // The capacity is what callers really provide: 3n + 1 bytes.
      int capacity = static_cast<int>(3 * n + 1);
      if (plat_wide_to_mb(tevtext::codepage_of(language), PLAT_WC_COMPOSITECHECK | PLAT_WC_DEFAULTCHAR, src,
                          -1, dst, capacity) < 1) {
        unsigned long code = plat_last_error();
        switch (code) {
          case PLAT_ERROR_INSUFFICIENT_BUFFER:
            std::printf("wstostr:ERROR_INSUFFICIENT_BUFFER\n");
            break;
          case PLAT_ERROR_INVALID_PARAMETER:
            std::printf("wstostr:ERROR_INVALID_PARAMETER\n");
            break;
          case PLAT_ERROR_INVALID_FLAGS:
            std::printf("wstostr:ERROR_INVALID_FLAGS\n");
            break;
          case PLAT_ERROR_NO_UNICODE_TRANSLATION:
            std::printf("wstostr:ERROR_NO_UNICODE_TRANSLATION\n");
            break;
          default:
            std::printf("wstostr:Error - %d\n", static_cast<int>(code));
            break;
        }
        dst[0] = '\0';  // what the failed call left has no terminator
      }
      break;
    }
  }
  return dst;
}

extern "C" int tev_mbtowc(TevWchar* dst, const char* src) {
  // A lead byte takes its trail byte with it, unless the text ends there:
  // the terminator is never taken as a trail byte.
  const unsigned codepage = tevtext::codepage();
  int length =
      src != nullptr && plat_is_lead_byte(codepage, static_cast<unsigned char>(src[0])) && src[1] != '\0' ? 2
                                                                                                          : 1;
  if (plat_mb_to_wide(codepage, PLAT_MB_PRECOMPOSED, src, length, dst, 1) >= 1) return length;
  std::printf("tev_mbtowc:Error - %d\n", static_cast<int>(plat_last_error()));
  return -1;
}

extern "C" int tev_wctomb(char* dst, TevWchar wc) {
  int r = plat_wide_to_mb(tevtext::codepage(), 0, &wc, 1, dst, 4);
  if (r >= 1) return r;
  std::printf("tev_wctomb:Error - %d\n", static_cast<int>(plat_last_error()));
  return -1;
}

extern "C" TevWchar* euc_str_to_unicode_str(TevWchar* dst, const char* src) {
  if (dst == nullptr || src == nullptr) return nullptr;
  const unsigned codepage = tevtext::codepage();
  EucReader in(src);
  TevWchar* out = dst;
  for (;;) {
    int b1 = in.next();
    if (b1 == EucReader::kEnd) break;
    unsigned char bytes[2];
    int n;
    if (in_range(b1, 0xA1, 0xFE)) {
      int b2 = in.next();
      if (b2 == EucReader::kEnd) b2 = 0xFF;
      bytes[0] = static_cast<unsigned char>(b1);
      bytes[1] = static_cast<unsigned char>(b2);
      if (in_range(b2, 0xA1, 0xFE)) {
        bytes[0] &= 0x7F;
        bytes[1] &= 0x7F;
        jis_to_sjis(&bytes[0], &bytes[1]);
      }
      n = 2;
    } else if (b1 == 0x8E) {
      int b2 = in.next();
      if (b2 == EucReader::kEnd) b2 = 0xFF;
      if (in_range(b2, 0xA1, 0xDF)) {
        bytes[0] = static_cast<unsigned char>(b2);  // half-width katakana: one byte in Shift_JIS
        n = 1;
      } else {
        bytes[0] = 0x8E;
        bytes[1] = static_cast<unsigned char>(b2);
        n = 2;
      }
    } else if (b1 == 0x8F) {
      // A JIS X 0212 character: its two bytes go with it, and it does not
      // convert (a zero unit, as for any character that fails).
      for (int i = 0; i < 2 && in_range(in.peek(), 0xA1, 0xFE); ++i) in.next();
      *out++ = 0;
      continue;
    } else {
      bytes[0] = static_cast<unsigned char>(b1);
      n = 1;
    }
    *out++ = one_unit(codepage, bytes, n);
  }
  *out = 0;
  return dst;
}

extern "C" char* unicode_str_to_euc_str(char* dst, const TevWchar* src) {
  if (dst == nullptr || src == nullptr) return nullptr;
  // Callers provide 3 bytes per unit and the terminator; a character that
  // would not fit ends the text.
  NarrowOut out{reinterpret_cast<unsigned char*>(dst), 3 * static_cast<size_t>(wstrlen(src))};
  const unsigned codepage = tevtext::codepage();
  for (const TevWchar* unit = src; *unit != 0; ++unit) {
    unsigned char sjis[4];
    const int r = plat_wide_to_mb(codepage, 0, unit, 1, reinterpret_cast<char*>(sjis), 4);
    unsigned char euc[2];
    size_t n = 0;
    if (r == 1 && sjis[0] < 0x80) {
      euc[0] = sjis[0];
      n = 1;
    } else if (r == 1 && in_range(sjis[0], 0xA1, 0xDF)) {  // half-width katakana
      euc[0] = 0x8E;
      euc[1] = sjis[0];
      n = 2;
    } else if (r == 2) {
      sjis_to_jis(&sjis[0], &sjis[1]);
      // Only a pair of JIS X 0208 (rows and cells 0x21 to 0x7E) is EUC-JP;
      // the code page's own extensions and user area are not.
      if (in_range(sjis[0], 0x21, 0x7E) && in_range(sjis[1], 0x21, 0x7E)) {
        euc[0] = static_cast<unsigned char>(sjis[0] | 0x80);
        euc[1] = static_cast<unsigned char>(sjis[1] | 0x80);
        n = 2;
      }
    }
    // A character that did not convert, or whose bytes EUC-JP cannot hold,
    // fails: its message, and one space in its place.
    if (n == 0) {
      const unsigned long code =
          r == 0 ? plat_last_error() : static_cast<unsigned long>(PLAT_ERROR_NO_UNICODE_TRANSLATION);
      std::printf("unicode_str_to_euc_str:Error - %d\n", static_cast<int>(code));
      euc[0] = 0x20;
      n = 1;
    }
    if (!out.put(euc, n)) break;
  }
  *out.p = 0;
  return dst;
}

extern "C" void jis_to_sjis(unsigned char* c1, unsigned char* c2) {
  if (c1 == nullptr || c2 == nullptr || *c1 == 0) return;
  unsigned char j1 = *c1;
  unsigned char j2 = *c2;
  *c1 = static_cast<unsigned char>((static_cast<unsigned char>(j1 + 1) >> 1) + (j1 >= 0x5F ? 0xB0 : 0x70));
  if ((j1 & 1) == 0)
    *c2 = static_cast<unsigned char>(j2 + 0x7E);
  else
    *c2 = static_cast<unsigned char>(j2 >= 0x60 ? j2 + 0x20 : j2 + 0x1F);
}

extern "C" void sjis_to_jis(unsigned char* c1, unsigned char* c2) {
  if (c1 == nullptr || c2 == nullptr || *c1 == 0) return;
  unsigned char s1 = *c1;
  unsigned char s2 = *c2;
  int adjust = s2 < 0x9F ? 1 : 0;
  *c1 = static_cast<unsigned char>((s1 - (s1 >= 0xA0 ? 0xB0 : 0x70)) * 2 - adjust);
  if (adjust == 0)
    *c2 = static_cast<unsigned char>(s2 - 0x7E);
  else
    *c2 = static_cast<unsigned char>(s2 >= 0x80 ? s2 - 0x20 : s2 - 0x1F);
}

extern "C" TevWchar* narrow_to_wide_copy(TevWchar* dst, const char* src) {
  if (dst == nullptr) return nullptr;
  return strtows(dst, src);
}
