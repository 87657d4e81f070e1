// Code pages on POSIX: our own MultiByteToWideChar, WideCharToMultiByte,
// IsDBCSLeadByteEx and GetLastError over glibc's iconv.
//
// A code page is known by its Windows number, whose iconv name is "CP" and
// the number unless kNamed says otherwise; a name iconv knows by no number
// gets a number of its own above 0xFFFF. The ANSI code page (PLAT_CP_ACP)
// is CP1252 here. Each code page is opened once: its two iconv descriptors,
// its lead bytes and the unit of every single byte are set up on first use
// and kept for the life of the process, so a conversion of one character
// costs a table lookup.
//
// Input that the code page does not define is handled the way the Win32
// calls do without their strict flags: a narrow byte that starts no valid
// character becomes U+FFFD, a unit that the code page cannot represent
// becomes the default character "?". With MB_ERR_INVALID_CHARS or
// WC_ERR_INVALID_CHARS such input fails with ERROR_NO_UNICODE_TRANSLATION.
#include <iconv.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <new>

#include "platform/platform.h"

namespace {

constexpr unsigned kMbComposite = 0x2;
constexpr unsigned kMbUseGlyphChars = 0x4;
constexpr unsigned kMbAllowed = PLAT_MB_PRECOMPOSED | kMbComposite | kMbUseGlyphChars | PLAT_MB_ERR_INVALID_CHARS;
constexpr unsigned kWcErrInvalidChars = 0x80;
constexpr unsigned kWcAllowed = 0x10 | 0x20 | PLAT_WC_DEFAULTCHAR | kWcErrInvalidChars | PLAT_WC_COMPOSITECHECK | 0x400;

constexpr char16_t kReplacement = 0xFFFD;  // unit of a byte sequence the code page does not define
constexpr char16_t kNoUnit = 0xFFFF;       // in unit_of_byte: the byte alone gives no unit
constexpr char kDefaultChar = '?';         // narrow form of a unit the code page cannot represent

constexpr unsigned kAnsiCodePage = 1252;  // what PLAT_CP_ACP stands for
constexpr unsigned kFirstPrivate = 0x10000;

// Code pages whose iconv name is not "CP" and their number.
struct NamedPage {
  unsigned number;
  const char* name;
};
constexpr NamedPage kNamed[] = {
    {65001, "UTF-8"},      {54936, "GB18030"},    {20932, "EUC-JP"},      {20866, "KOI8-R"},
    {21866, "KOI8-U"},     {28591, "ISO-8859-1"}, {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},
    {28594, "ISO-8859-4"}, {28595, "ISO-8859-5"}, {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},
    {28598, "ISO-8859-8"}, {28599, "ISO-8859-9"}, {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"},
};

// Narrow form of one unit, cached for code pages whose characters take at
// most two bytes. kind 0: not known yet; 1 or 2: that many bytes;
// 3: not representable (the default character).
struct NarrowChar {
  unsigned char kind;
  unsigned char bytes[2];
};

struct CodePage {
  unsigned number = 0;
  char name[48] = {};  // the iconv name
  iconv_t to_wide = reinterpret_cast<iconv_t>(-1);    // code page -> UTF-16LE
  iconv_t to_narrow = reinterpret_cast<iconv_t>(-1);  // UTF-16LE -> code page
  bool usable = false;
  bool double_byte = true;  // no character takes more than two bytes
  int max_char_bytes = 1;   // as plat_codepage_max_char_bytes gives it
  std::array<bool, 256> lead{};
  std::array<char16_t, 256> unit_of_byte{};
  NarrowChar* narrow_cache = nullptr;  // 65536 entries, made on first use
};

unsigned long g_last_error = 0;
std::array<CodePage*, 32> g_pages{};  // every code page opened so far
CodePage* g_recent = nullptr;         // the one asked for last
unsigned g_next_private = kFirstPrivate;

int fail(unsigned long code) {
  g_last_error = code;
  return 0;
}

// Converts in_bytes bytes at in with the descriptor cd, from its initial
// state. Returns 0 when all of it converted, else the errno of iconv;
// *written receives the number of bytes written at out.
int convert(iconv_t cd, const void* in, size_t in_bytes, void* out, size_t out_bytes, size_t* written) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* ip = static_cast<char*>(const_cast<void*>(in));
  char* op = static_cast<char*>(out);
  size_t out_left = out_bytes;
  size_t r = iconv(cd, &ip, &in_bytes, &op, &out_left);
  *written = out_bytes - out_left;
  if (r == static_cast<size_t>(-1)) return errno;
  return in_bytes == 0 ? 0 : EINVAL;
}

// Decides the lead bytes and the unit of every single byte.
void build_tables(CodePage& page) {
  std::array<bool, 256> incomplete{};
  for (int b = 0; b < 256; ++b) {
    unsigned char byte = static_cast<unsigned char>(b);
    char16_t unit[2];
    size_t written = 0;
    int err = convert(page.to_wide, &byte, 1, unit, sizeof unit, &written);
    page.unit_of_byte[b] = err == 0 && written == 2 ? unit[0] : kNoUnit;
    incomplete[b] = err == EINVAL;
  }
  // A byte that is incomplete alone is a lead byte (some lead bytes of
  // CP932 start no defined character at all). When a lead byte and a
  // second byte are still incomplete together, the code page has longer
  // characters and is no double-byte code page: it has no lead bytes.
  for (int b = 0; b < 256 && page.double_byte; ++b) {
    if (!incomplete[b]) continue;
    page.lead[b] = true;
    for (int t = 0x30; t < 0x100 && page.double_byte; ++t) {
      unsigned char pair[2] = {static_cast<unsigned char>(b), static_cast<unsigned char>(t)};
      char16_t unit[2];
      size_t written = 0;
      if (convert(page.to_wide, pair, 2, unit, sizeof unit, &written) == EINVAL && written == 0)
        page.double_byte = false;
    }
  }
  if (!page.double_byte) page.lead.fill(false);
  // UTF-8 and GB18030, the longest code pages iconv has, take 4 bytes.
  const bool has_leads = std::find(page.lead.begin(), page.lead.end(), true) != page.lead.end();
  page.max_char_bytes = !page.double_byte ? 4 : has_leads ? 2 : 1;
}

// The iconv name of a code page number, into name (48 bytes).
void name_of(unsigned number, char* name) {
  for (const NamedPage& n : kNamed)
    if (n.number == number) {
      std::snprintf(name, 48, "%s", n.name);
      return;
    }
  std::snprintf(name, 48, "CP%u", number);
}

// The code page of that number and name, opened on first use. Null when
// every slot is taken or no memory is left for it (the conversion then
// fails as for a code page iconv does not know; nothing is thrown).
CodePage* open_page(unsigned number, const char* name) {
  for (CodePage* page : g_pages)
    if (page != nullptr && std::strcmp(page->name, name) == 0) return page;
  for (CodePage*& slot : g_pages) {
    if (slot != nullptr) continue;
    CodePage* page = new (std::nothrow) CodePage;
    if (page == nullptr) return nullptr;
    page->number = number;
    std::snprintf(page->name, sizeof page->name, "%s", name);
    page->to_wide = iconv_open("UTF-16LE", name);
    page->to_narrow = iconv_open(name, "UTF-16LE");
    page->usable =
        page->to_wide != reinterpret_cast<iconv_t>(-1) && page->to_narrow != reinterpret_cast<iconv_t>(-1);
    if (page->usable) build_tables(*page);
    slot = page;
    return page;
  }
  return nullptr;
}

// The code page of a number; an unusable one when iconv does not know it.
const CodePage& page_of(unsigned number) {
  static const CodePage unusable;
  if (number == PLAT_CP_ACP) number = kAnsiCodePage;
  if (g_recent != nullptr && g_recent->number == number) return *g_recent;
  for (CodePage* page : g_pages)
    if (page != nullptr && page->number == number) return *(g_recent = page);
  if (number >= kFirstPrivate) return unusable;
  char name[48];
  name_of(number, name);
  CodePage* page = open_page(number, name);
  return page != nullptr ? *(g_recent = page) : unusable;
}

// Collects output units or bytes within a capacity; a capacity of 0 only
// counts.
template <typename T>
struct Sink {
  T* dst;
  int capacity;
  int count = 0;
  bool overflow = false;
  void put(T value) {
    if (capacity == 0) {
      ++count;
    } else if (count < capacity) {
      dst[count++] = value;
    } else {
      overflow = true;
    }
  }
  void put(const T* values, size_t n) {
    for (size_t i = 0; i < n && !overflow; ++i) put(values[i]);
  }
};

// Whole-text decoding through iconv, in chunks. False when strict and the
// input holds a sequence the code page does not define.
bool decode_with_iconv(const CodePage& page, const unsigned char* src, size_t n, bool strict, Sink<TevWchar>& out) {
  iconv(page.to_wide, nullptr, nullptr, nullptr, nullptr);
  char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(src));
  size_t in_left = n;
  while (in_left > 0 && !out.overflow) {
    char16_t chunk[256];
    char* op = reinterpret_cast<char*>(chunk);
    size_t out_left = sizeof chunk;
    size_t r = iconv(page.to_wide, &in, &in_left, &op, &out_left);
    int err = r == static_cast<size_t>(-1) ? errno : 0;
    out.put(chunk, (sizeof chunk - out_left) / 2);
    if (err == 0 || err == E2BIG) continue;
    if (strict) return false;
    out.put(kReplacement);
    ++in;
    --in_left;
    iconv(page.to_wide, nullptr, nullptr, nullptr, nullptr);
  }
  return true;
}

// One character of a double-byte code page (one or two bytes) through the
// tables; the lead byte and its trail byte still go through iconv.
bool decode_short(const CodePage& page, const unsigned char* src, size_t n, bool strict, Sink<TevWchar>& out) {
  size_t i = 0;
  while (i < n && !out.overflow) {
    unsigned char b = src[i];
    if (page.lead[b] && i + 1 < n) {
      char16_t unit[2];
      size_t written = 0;
      if (convert(page.to_wide, src + i, 2, unit, sizeof unit, &written) == 0) {
        out.put(unit, written / 2);
        i += 2;
        continue;
      }
    } else if (!page.lead[b] && page.unit_of_byte[b] != kNoUnit) {
      out.put(page.unit_of_byte[b]);
      ++i;
      continue;
    }
    if (strict) return false;
    out.put(kReplacement);
    ++i;
  }
  return true;
}

size_t wide_length(const TevWchar* s) {
  size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

bool is_high_surrogate(TevWchar u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(TevWchar u) { return u >= 0xDC00 && u <= 0xDFFF; }

bool encode_with_iconv(const CodePage& page, const TevWchar* src, size_t n, bool strict, Sink<char>& out) {
  iconv(page.to_narrow, nullptr, nullptr, nullptr, nullptr);
  char* in = reinterpret_cast<char*>(const_cast<TevWchar*>(src));
  size_t in_left = n * 2;
  while (in_left > 0 && !out.overflow) {
    char chunk[512];
    char* op = chunk;
    size_t out_left = sizeof chunk;
    size_t r = iconv(page.to_narrow, &in, &in_left, &op, &out_left);
    int err = r == static_cast<size_t>(-1) ? errno : 0;
    out.put(chunk, sizeof chunk - out_left);
    if (err == 0 || err == E2BIG) continue;
    if (strict) return false;
    // One default character for the unit, or for the surrogate pair, that
    // the code page cannot represent.
    const TevWchar* unit = reinterpret_cast<const TevWchar*>(in);
    size_t skip = in_left >= 4 && is_high_surrogate(unit[0]) && is_low_surrogate(unit[1]) ? 4 : 2;
    out.put(kDefaultChar);
    in += skip;
    in_left -= skip;
    iconv(page.to_narrow, nullptr, nullptr, nullptr, nullptr);
  }
  return true;
}

// The narrow form of one unit through the page's cache (without the cache
// while no memory is left for it).
const NarrowChar& narrow_char(CodePage& page, TevWchar unit) {
  static NarrowChar uncached;
  if (page.narrow_cache == nullptr) page.narrow_cache = new (std::nothrow) NarrowChar[65536]();
  NarrowChar& c = page.narrow_cache != nullptr ? page.narrow_cache[unit] : (uncached = NarrowChar{});
  if (c.kind == 0) {
    char bytes[8];
    size_t written = 0;
    int err = convert(page.to_narrow, &unit, 2, bytes, sizeof bytes, &written);
    if (err == 0 && written >= 1 && written <= 2) {
      c.kind = static_cast<unsigned char>(written);
      std::memcpy(c.bytes, bytes, written);
    } else {
      c.kind = 3;
    }
  }
  return c;
}

}  // namespace

extern "C" int plat_mb_to_wide(unsigned codepage, unsigned flags, const char* src, int src_bytes,
                               TevWchar* dst, int dst_units) {
  if (src == nullptr || src_bytes == 0 || src_bytes < -1 || dst_units < 0 || (dst_units > 0 && dst == nullptr))
    return fail(PLAT_ERROR_INVALID_PARAMETER);
  if ((flags & ~kMbAllowed) != 0 || ((flags & PLAT_MB_PRECOMPOSED) && (flags & kMbComposite)))
    return fail(PLAT_ERROR_INVALID_FLAGS);
  const CodePage& page = page_of(codepage);
  if (!page.usable) return fail(PLAT_ERROR_INVALID_PARAMETER);
  size_t n = src_bytes == -1 ? std::strlen(src) + 1 : static_cast<size_t>(src_bytes);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(src);
  bool strict = (flags & PLAT_MB_ERR_INVALID_CHARS) != 0;
  Sink<TevWchar> out{dst, dst_units};
  bool ok = page.double_byte && n <= 2 ? decode_short(page, bytes, n, strict, out)
                                       : decode_with_iconv(page, bytes, n, strict, out);
  if (!ok) return fail(PLAT_ERROR_NO_UNICODE_TRANSLATION);
  if (out.overflow) return fail(PLAT_ERROR_INSUFFICIENT_BUFFER);
  return out.count;
}

extern "C" int plat_wide_to_mb(unsigned codepage, unsigned flags, const TevWchar* src, int src_units,
                               char* dst, int dst_bytes) {
  if (src == nullptr || src_units == 0 || src_units < -1 || dst_bytes < 0 || (dst_bytes > 0 && dst == nullptr))
    return fail(PLAT_ERROR_INVALID_PARAMETER);
  if ((flags & ~kWcAllowed) != 0) return fail(PLAT_ERROR_INVALID_FLAGS);
  CodePage& page = const_cast<CodePage&>(page_of(codepage));
  if (!page.usable) return fail(PLAT_ERROR_INVALID_PARAMETER);
  size_t n = src_units == -1 ? wide_length(src) + 1 : static_cast<size_t>(src_units);
  bool strict = (flags & kWcErrInvalidChars) != 0;
  Sink<char> out{dst, dst_bytes};
  if (page.double_byte && n == 1 && !strict) {
    const NarrowChar& c = narrow_char(page, src[0]);
    if (c.kind == 3)
      out.put(kDefaultChar);
    else
      out.put(reinterpret_cast<const char*>(c.bytes), c.kind);
  } else if (!encode_with_iconv(page, src, n, strict, out)) {
    return fail(PLAT_ERROR_NO_UNICODE_TRANSLATION);
  }
  if (out.overflow) return fail(PLAT_ERROR_INSUFFICIENT_BUFFER);
  return out.count;
}

extern "C" int plat_is_lead_byte(unsigned codepage, unsigned char byte) {
  const CodePage& page = page_of(codepage);
  return page.usable && page.lead[byte] ? 1 : 0;
}

extern "C" int plat_codepage_max_char_bytes(unsigned codepage) {
  const CodePage& page = page_of(codepage);
  return page.usable ? page.max_char_bytes : 0;
}

extern "C" unsigned long plat_last_error(void) { return g_last_error; }

extern "C" const char* plat_codepage_name(unsigned codepage) {
  const CodePage& page = page_of(codepage);
  if (page.usable) return page.name;
  static char unknown[48];
  if (codepage >= kFirstPrivate)
    unknown[0] = '\0';
  else
    name_of(codepage, unknown);
  return unknown;
}

extern "C" unsigned plat_codepage_from_name(const char* name) {
  if (name == nullptr || *name == '\0' || std::strlen(name) > 40) return 0;
  const bool cp = std::strlen(name) > 2 && (name[0] == 'C' || name[0] == 'c') && (name[1] == 'P' || name[1] == 'p');
  const char* digits = cp ? name + 2 : name;
  const size_t digit_count = std::strlen(digits);
  bool numeric = digit_count != 0 && digit_count <= 5;
  for (const char* c = digits; *c != '\0'; ++c) numeric = numeric && std::isdigit(static_cast<unsigned char>(*c));
  if (numeric) {
    const unsigned number = static_cast<unsigned>(std::strtoul(digits, nullptr, 10));
    if (number == PLAT_CP_ACP || number >= kFirstPrivate) return 0;
    return page_of(number).usable ? number : 0;
  }
  for (const NamedPage& n : kNamed)
    if (strcasecmp(n.name, name) == 0) return page_of(n.number).usable ? n.number : 0;
  // A name iconv knows by no number: a number of its own.
  for (CodePage* page : g_pages)
    if (page != nullptr && std::strcmp(page->name, name) == 0) return page->usable ? page->number : 0;
  CodePage* page = open_page(g_next_private++, name);
  return page != nullptr && page->usable ? page->number : 0;
}
