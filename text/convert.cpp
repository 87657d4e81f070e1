// Conversion between narrow strings (EUC-JP in language 1, the narrow
// code page otherwise) and wide strings of 16-bit units.
//
// The path depends on the language, read at every call: language 1 goes
// through the EUC-JP converters, the other multibyte languages convert the
// whole string in one system call, the single-byte languages convert one
// character at a time.
//
// Converting one character at a time means one system conversion per
// character. Its results are kept per code page (codepage_tables.h) the
// first time each character is met, and a text then converts with one
// lookup per character; a character the tables do not settle goes the
// per-character way, which prints what it prints and ends the text where
// it ends it.
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "tev/tev_text.h"
#include "text/codepage_tables.h"
#include "text/text_internal.h"

using tevtext::CodePageTables;

namespace {

enum class Path { euc, whole_string, per_character };

// Language 1 reads and writes EUC-JP. A single-byte language converts one
// byte at a time while its code page is a single-byte one; a multibyte
// code page (UTF-8 among them, which has no lead bytes to go by) takes the
// whole-string way whatever the language.
Path path_of(int language, unsigned codepage) {
  if (language == TEV_LANGUAGE_JAPANESE) return Path::euc;
  if (lang_is_multibyte(language)) return Path::whole_string;
  return plat_codepage_max_char_bytes(codepage) > 1 ? Path::whole_string : Path::per_character;
}

bool in_range(int b, int low, int high) { return b >= low && b <= high; }

// One wide unit from the 1 or 2 bytes at src; 0 when the system gives
// anything but exactly one unit.
TevWchar one_unit(unsigned codepage, const unsigned char* src, int n) {
  TevWchar unit = 0;
  int r = plat_mb_to_wide(codepage, PLAT_MB_PRECOMPOSED, reinterpret_cast<const char*>(src), n, &unit, 1);
  return r == 1 ? unit : 0;
}

// tev_mbtowc in a code page: the bytes (1 or 2) of the character at src
// and its unit, or -1 after its message.
int mb_character(unsigned codepage, TevWchar* dst, const char* src) {
  // A lead byte takes its trail byte with it, unless the text ends there:
  // the terminator is never taken as a trail byte.
  int length =
      src != nullptr && plat_is_lead_byte(codepage, static_cast<unsigned char>(src[0])) && src[1] != '\0' ? 2
                                                                                                          : 1;
  if (plat_mb_to_wide(codepage, PLAT_MB_PRECOMPOSED, src, length, dst, 1) >= 1) return length;
  std::printf("tev_mbtowc:Error - %d\n", static_cast<int>(plat_last_error()));
  return -1;
}

// The narrow form of one unit as tev_wctomb writes it, without a message:
// the number of bytes, or 0 with the system's error code to report.
int narrow_form(unsigned codepage, TevWchar wc, char* dst) {
  const int r = plat_wide_to_mb(codepage, 0, &wc, 1, dst, 4);
  return r >= 1 ? r : 0;
}

// tev_wctomb in a code page: the bytes written, or -1 after its message.
int wc_character(unsigned codepage, char* dst, TevWchar wc) {
  const int r = narrow_form(codepage, wc, dst);
  if (r >= 1) return r;
  std::printf("tev_wctomb:Error - %d\n", static_cast<int>(plat_last_error()));
  return -1;
}

// The EUC-JP form of one unit as unicode_str_to_euc_str writes it: 1 or 2
// bytes, or 0 when the character fails, with the code to report.
int euc_form(unsigned codepage, TevWchar unit, unsigned char euc[2], unsigned long* code) {
  unsigned char sjis[4];
  const int r = plat_wide_to_mb(codepage, 0, &unit, 1, reinterpret_cast<char*>(sjis), 4);
  // The code page's default character stands for a unit it has no
  // character for: that unit fails like any other.
  const bool defaulted = r == 1 && sjis[0] == '?' && unit != '?';
  if (r == 1 && sjis[0] < 0x80 && !defaulted) {
    euc[0] = sjis[0];
    return 1;
  }
  if (r == 1 && in_range(sjis[0], 0xA1, 0xDF)) {  // half-width katakana
    euc[0] = 0x8E;
    euc[1] = sjis[0];
    return 2;
  }
  if (r == 2) {
    sjis_to_jis(&sjis[0], &sjis[1]);
    // Only a pair of JIS X 0208 (rows and cells 0x21 to 0x7E) is EUC-JP;
    // the code page's own extensions and user area are not.
    if (in_range(sjis[0], 0x21, 0x7E) && in_range(sjis[1], 0x21, 0x7E)) {
      euc[0] = static_cast<unsigned char>(sjis[0] | 0x80);
      euc[1] = static_cast<unsigned char>(sjis[1] | 0x80);
      return 2;
    }
  }
  *code = r == 0 ? plat_last_error() : static_cast<unsigned long>(PLAT_ERROR_NO_UNICODE_TRANSLATION);
  return 0;
}

// 1 or 2 bytes packed into a table entry; kPerCharacter for anything else.
uint16_t pack(const unsigned char* bytes, int n) {
  if (n == 1) return bytes[0];
  if (n == 2 && bytes[0] != 0) {
    const uint16_t v = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
    if (v != CodePageTables::kPerCharacter) return v;
  }
  return CodePageTables::kPerCharacter;
}

// The tables of a code page with its single bytes known; null when memory
// is short.
CodePageTables* tables_for(unsigned codepage) {
  CodePageTables* t = CodePageTables::of(codepage);
  if (t == nullptr || t->single_bytes_known) return t;
  // The code page opened first (it stays open): a code page that could not
  // be opened now would leave its bytes wrong in the tables for good.
  TevWchar unit = 0;
  if (plat_mb_to_wide(codepage, 0, "A", 1, &unit, 1) != 1) return nullptr;
  for (int b = 1; b < 256; ++b) {
    const unsigned char byte = static_cast<unsigned char>(b);
    t->lead[b] = plat_is_lead_byte(codepage, byte) != 0;
    t->byte_unit[b] = t->lead[b] ? 0 : one_unit(codepage, &byte, 1);
  }
  t->single_bytes_known = true;
  return t;
}

// The unit of one byte that is no lead byte, through the tables when there
// are some.
TevWchar byte_unit(const CodePageTables* t, unsigned codepage, unsigned char b) {
  return t != nullptr && !t->lead[b] ? t->byte_unit[b] : one_unit(codepage, &b, 1);
}

// A row of JIS X 0208, read as EUC-JP reads it: each cell through Shift_JIS.
void fill_jis_row(unsigned codepage, int row, TevWchar* units) {
  for (int cell = 0; cell < CodePageTables::kJisRows; ++cell) {
    unsigned char pair[2] = {static_cast<unsigned char>(0x21 + row), static_cast<unsigned char>(0x21 + cell)};
    jis_to_sjis(&pair[0], &pair[1]);
    units[cell] = one_unit(codepage, pair, 2);
  }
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

// Appends bytes to a narrow destination of a fixed capacity (the
// terminator's byte excluded).
struct NarrowOut {
  unsigned char* p;
  unsigned char* const end;
  // False when the n bytes do not fit.
  bool put(const unsigned char* bytes, size_t n) {
    if (n > static_cast<size_t>(end - p)) return false;
    for (size_t i = 0; i < n; ++i) p[i] = bytes[i];
    p += n;
    return true;
  }
  // A packed table entry of 1 or 2 bytes. Only for a destination of 3
  // bytes per unit, and at most one entry per unit: it cannot overrun.
  void put_packed(uint16_t v) {
    if (v < 0x100) {
      *p++ = static_cast<unsigned char>(v);
      return;
    }
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
    p += 2;
  }
};

// strtows, one character at a time.
void narrow_to_wide_per_character(unsigned codepage, TevWchar* out, const char* src) {
  const CodePageTables* t = tables_for(codepage);
  const auto* s = reinterpret_cast<const unsigned char*>(src);
  while (*s != 0) {
    TevWchar unit;
    if (t != nullptr && (unit = t->byte_unit[*s]) != 0) {  // a byte that is a character of its own
      *out++ = unit;
      ++s;
      continue;
    }
    const int used = mb_character(codepage, out, reinterpret_cast<const char*>(s));
    if (used == -1) break;
    s += used;
    ++out;
  }
  *out = 0;
}

// wstostr, one character at a time.
void wide_to_narrow_per_character(unsigned codepage, char* dst, const TevWchar* src, size_t n) {
  CodePageTables* t = tables_for(codepage);
  uint16_t* forms = t != nullptr ? CodePageTables::by_unit(&t->narrow) : nullptr;
  // Callers provide 3n + 1 bytes; a character that would not fit ends the
  // text (only code pages with characters of 4 bytes get there).
  NarrowOut out{reinterpret_cast<unsigned char*>(dst), reinterpret_cast<unsigned char*>(dst) + 3 * n};
  for (const TevWchar* unit = src; *unit != 0; ++unit) {
    if (forms != nullptr) {
      uint16_t v = forms[*unit];
      if (v - 1u < 0xFFu) [[likely]] {  // one byte
        *out.p++ = static_cast<unsigned char>(v);
        continue;
      }
      if (v == CodePageTables::kUnknown) {
        unsigned char bytes[4];
        v = forms[*unit] = pack(bytes, narrow_form(codepage, *unit, reinterpret_cast<char*>(bytes)));
      }
      if (v != CodePageTables::kPerCharacter) {
        out.put_packed(v);
        continue;
      }
    }
    unsigned char bytes[4];
    const int r = wc_character(codepage, reinterpret_cast<char*>(bytes), *unit);
    if (r == -1 || !out.put(bytes, static_cast<size_t>(r))) break;
  }
  *out.p = 0;
}

}  // namespace

extern "C" int wstrlen(const TevWchar* s) {
  if (s == nullptr) return 0;
  int n = 0;
  while (s[n] != 0) ++n;
  return n;
}

extern "C" TevWchar* strtows(TevWchar* dst, const char* src) {
  const int language = lang_get();
  if (src == nullptr || dst == nullptr) {
    std::printf("STRTOWS :  Illegal NULL pointer !!!");
    return nullptr;
  }
  const unsigned codepage = tevtext::codepage_of(language);
  switch (path_of(language, codepage)) {
    case Path::euc:
      euc_str_to_unicode_str(dst, src);
      break;
    case Path::per_character:
      narrow_to_wide_per_character(codepage, dst, src);
      break;
    case Path::whole_string: {
      int capacity = static_cast<int>(std::strlen(src)) + 1;
      if (plat_mb_to_wide(codepage, PLAT_MB_PRECOMPOSED, src, -1, dst, capacity) < 1) {
        std::printf("strtows:Error - %d\n", static_cast<int>(plat_last_error()));
        dst[0] = 0;  // what the failed call left has no terminator
      }
      break;
    }
  }
  return dst;
}

extern "C" char* wstostr(char* dst, const TevWchar* src) {
  const int language = lang_get();
  if (src == nullptr || dst == nullptr) {
    std::printf("WSTOSTR :  Illegal NULL pointer !!!");
    return nullptr;
  }
  size_t n = static_cast<size_t>(wstrlen(src));
  const unsigned codepage = tevtext::codepage_of(language);
  switch (path_of(language, codepage)) {
    case Path::euc:
      unicode_str_to_euc_str(dst, src);
      break;
    case Path::per_character:
      wide_to_narrow_per_character(codepage, dst, src, n);
      break;
    case Path::whole_string: {
      // The capacity is what callers really provide: 3n + 1 bytes.
      int capacity = static_cast<int>(3 * n + 1);
      if (plat_wide_to_mb(codepage, PLAT_WC_COMPOSITECHECK | PLAT_WC_DEFAULTCHAR, src, -1, dst, capacity) < 1) {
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

namespace tevtext {

size_t narrow_character_bytes(const char* p) {
  const unsigned char first = static_cast<unsigned char>(*p);
  if (first < 0x80) return 1;
  const int language = lang_get();
  if (language == TEV_LANGUAGE_JAPANESE) return first == 0x8F ? 3 : 2;  // EUC-JP
  const unsigned codepage = codepage_of(language);
  const int longest = plat_codepage_max_char_bytes(codepage);
  // The shortest run of bytes that is one whole character of the code
  // page; a byte that starts none is a character of its own.
  for (int n = 1; n <= longest && p[n - 1] != '\0'; ++n) {
    TevWchar units[2];
    if (plat_mb_to_wide(codepage, PLAT_MB_ERR_INVALID_CHARS, p, n, units, 2) > 0) return static_cast<size_t>(n);
  }
  return 1;
}

}  // namespace tevtext

extern "C" int tev_mbtowc(TevWchar* dst, const char* src) {
  return mb_character(tevtext::codepage(), dst, src);
}

extern "C" int tev_wctomb(char* dst, TevWchar wc) { return wc_character(tevtext::codepage(), dst, wc); }

extern "C" TevWchar* euc_str_to_unicode_str(TevWchar* dst, const char* src) {
  if (dst == nullptr || src == nullptr) return nullptr;
  const unsigned codepage = tevtext::codepage();
  CodePageTables* t = tables_for(codepage);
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
      if (in_range(b2, 0xA1, 0xFE)) {
        // A JIS X 0208 pair: its row of the tables, or the system.
        const TevWchar* row = t != nullptr ? t->jis_row((b1 & 0x7F) - 0x21, fill_jis_row) : nullptr;
        if (row != nullptr) {
          *out++ = row[(b2 & 0x7F) - 0x21];
          continue;
        }
        bytes[0] = static_cast<unsigned char>(b1 & 0x7F);
        bytes[1] = static_cast<unsigned char>(b2 & 0x7F);
        jis_to_sjis(&bytes[0], &bytes[1]);
      } else {
        bytes[0] = static_cast<unsigned char>(b1);
        bytes[1] = static_cast<unsigned char>(b2);
      }
      n = 2;
    } else if (b1 == 0x8E) {
      int b2 = in.next();
      if (b2 == EucReader::kEnd) b2 = 0xFF;
      if (in_range(b2, 0xA1, 0xDF)) {  // half-width katakana: one byte in Shift_JIS
        *out++ = byte_unit(t, codepage, static_cast<unsigned char>(b2));
        continue;
      }
      bytes[0] = 0x8E;
      bytes[1] = static_cast<unsigned char>(b2);
      n = 2;
    } else if (b1 == 0x8F) {
      // A JIS X 0212 character: its two bytes go with it, and it does not
      // convert (a zero unit, as for any character that fails).
      for (int i = 0; i < 2 && in_range(in.peek(), 0xA1, 0xFE); ++i) in.next();
      *out++ = 0;
      continue;
    } else {
      *out++ = byte_unit(t, codepage, static_cast<unsigned char>(b1));
      continue;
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
  NarrowOut out{reinterpret_cast<unsigned char*>(dst),
                reinterpret_cast<unsigned char*>(dst) + 3 * static_cast<size_t>(wstrlen(src))};
  const unsigned codepage = tevtext::codepage();
  CodePageTables* t = tables_for(codepage);
  uint16_t* forms = t != nullptr ? CodePageTables::by_unit(&t->euc) : nullptr;
  for (const TevWchar* unit = src; *unit != 0; ++unit) {
    uint16_t v = CodePageTables::kPerCharacter;
    if (forms != nullptr && (v = forms[*unit]) == CodePageTables::kUnknown) {
      unsigned char euc[2];
      unsigned long code;
      v = forms[*unit] = pack(euc, euc_form(codepage, *unit, euc, &code));
    }
    if (v != CodePageTables::kPerCharacter) {
      out.put_packed(v);
      continue;
    }
    // A character that did not convert, or whose bytes EUC-JP cannot hold,
    // fails: its message, and one space in its place.
    unsigned char euc[2];
    unsigned long code = 0;
    size_t n = static_cast<size_t>(euc_form(codepage, *unit, euc, &code));
    if (n == 0) {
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
