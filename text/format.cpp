// The library's formatter: a subset of the printf conversions, plus %ws (a
// wide string, written in the narrow encoding of the current language) and
// %pd / %pf (a path, written with backslashes). Text between conversions
// is copied in runs; a conversion without flags, width or precision whose
// text is plain (%s %c %d %i %u %x %X %o and their "l" forms) is written
// directly; every other conversion is handed to sprintf on its own. The
// pieces are collected in a process-wide result buffer. Floating-point output is made uniform: magnitudes
// below 1e-30 print as zero and exponents print with two digits where they can.
//
// Every size is checked: a conversion longer than its 19-character field,
// a field width or precision that no buffer could hold (refused from the
// number, before anything is rendered), a conversion whose text outgrows
// the scratch buffer, a format that ends inside a character or a conversion, or
// a null text argument make the call fail or size the buffer; nothing is
// written past a buffer and nothing is read past the terminator.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "tev/tev_text.h"
#include "tev/tev_xarray.h"
#include "text/text_internal.h"
#include "xarray/xarray_layout.h"

namespace {

constexpr size_t kMaxFormat = 500;     // bytes of a format
constexpr size_t kFieldSize = 20;      // one conversion with its letters, and the terminator
constexpr size_t kPathFieldSize = 256;  // one path argument and its terminator
constexpr int32_t kResultExtension = 300;
constexpr int32_t kScratchCount = 500;
constexpr int32_t kScratchExtension = 500;

enum class ArgClass { integer, floating, narrow, wide, path };
// The C type that sprintf reads for an integer conversion.
enum class IntType { none, int_, uint_, long_, ulong_ };

// How a conversion without flags, width or precision is written without
// sprintf: its text is plain.
enum class Plain { none, signed_decimal, unsigned_decimal, hex, octal, character, text };

struct Conversion {
  std::string_view letters;
  const char* replacement;  // what sprintf gets instead of the letters, or null
  ArgClass arg_class;
  IntType int_type;
  Plain plain;
};

// Searched in this order; each row compares over its own length, without
// regard to letter case.
constexpr std::array<Conversion, 19> kConversions = {{
    {"d", nullptr, ArgClass::integer, IntType::int_, Plain::signed_decimal},
    {"f", nullptr, ArgClass::floating, IntType::none, Plain::none},
    {"lf", nullptr, ArgClass::floating, IntType::none, Plain::none},
    {"s", nullptr, ArgClass::narrow, IntType::none, Plain::text},
    {"ws", "s", ArgClass::wide, IntType::none, Plain::none},
    {"e", nullptr, ArgClass::floating, IntType::none, Plain::none},
    {"g", nullptr, ArgClass::floating, IntType::none, Plain::none},
    {"c", nullptr, ArgClass::integer, IntType::int_, Plain::character},
    {"i", nullptr, ArgClass::integer, IntType::int_, Plain::signed_decimal},
    {"o", nullptr, ArgClass::integer, IntType::uint_, Plain::octal},
    {"u", nullptr, ArgClass::integer, IntType::uint_, Plain::unsigned_decimal},
    {"x", nullptr, ArgClass::integer, IntType::uint_, Plain::hex},
    {"ld", nullptr, ArgClass::integer, IntType::long_, Plain::signed_decimal},
    {"li", nullptr, ArgClass::integer, IntType::long_, Plain::signed_decimal},
    {"lo", nullptr, ArgClass::integer, IntType::ulong_, Plain::octal},
    {"lu", nullptr, ArgClass::integer, IntType::ulong_, Plain::unsigned_decimal},
    {"lx", nullptr, ArgClass::integer, IntType::ulong_, Plain::hex},
    {"pd", "s", ArgClass::path, IntType::none, Plain::none},
    {"pf", "s", ArgClass::path, IntType::none, Plain::none},
}};

// The three buffers, expandable arrays of bytes kept for the life of the
// process.
char* g_result = nullptr;   // the text being built; the result when there is no destination
char* g_scratch = nullptr;  // the rendered text of one conversion
char* g_wide = nullptr;     // the narrow form of a wide-string argument
int32_t g_max_count = 0;    // the most bytes an array can hold

// Characters are 1 byte when the high bit is clear, 3 bytes from 0x8F,
// otherwise 2 bytes, in every language.
size_t character_length(unsigned char c) {
  if (c < 0x80) return 1;
  return c == 0x8F ? 3 : 2;
}

// Bytes of the character at p, stopping at the terminator.
size_t character_bytes(const char* p) {
  size_t length = character_length(static_cast<unsigned char>(*p));
  size_t n = 1;
  while (n < length && p[n] != '\0') ++n;
  return n;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A decimal digit: the same ten in every locale.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The letters of the table are ASCII letters, which are letters in every
// locale; any other byte where the letters should begin (a letter of the
// locale among them) matches no row.
bool is_ascii_letter(char c) {
  const char l = static_cast<char>(c | 0x20);
  return l >= 'a' && l <= 'z';
}

// Flags, width, precision and the point: the only bytes a conversion may
// have before its letters. "*" and "$" would make sprintf read arguments
// of its own and are refused.
bool is_field_char(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == ' ' || c == '#' || c == '.';
}

static_assert(
    [] {
      for (const Conversion& c : kConversions)
        if (c.replacement != nullptr && std::string_view(c.replacement).size() != 1) return false;
      return true;
    }(),
    "a replacement is one letter");

// The rows of the table whose letters begin with each letter, in table
// order, so that a search compares only those.
constexpr auto kRowsByFirstLetter = [] {
  std::array<std::array<int8_t, 8>, 26> rows{};
  for (auto& r : rows) r.fill(-1);
  for (size_t i = 0; i < kConversions.size(); ++i) {
    auto& r = rows[static_cast<size_t>(kConversions[i].letters[0] - 'a')];
    size_t k = 0;
    while (r[k] >= 0) ++k;
    r[k] = static_cast<int8_t>(i);
  }
  return rows;
}();

struct ParsedConversion {
  const Conversion* conversion = nullptr;
  char field[kFieldSize];       // what sprintf gets (not for a plain conversion)
  size_t length = 0;            // bytes of the format it took, from the "%"
  size_t width = 0;             // the largest number before the point
  size_t precision = 0;         // the largest number after it
  bool plain = false;           // no flags, width or precision: the text is plain
  bool upper = false;           // a hexadecimal number in capitals
  bool exponent = false;        // the field has "e" or "E": the exponent rule applies
};

// The numbers of a conversion's flags, width and precision, saturated far
// above any text an array can hold.
void read_numbers(const char* p, const char* end, ParsedConversion& out) {
  constexpr size_t kSaturated = size_t{1} << 30;
  bool after_point = false;
  size_t number = 0;
  for (;; ++p) {
    if (p != end && *p >= '0' && *p <= '9') {
      number = number >= kSaturated ? kSaturated : number * 10 + static_cast<size_t>(*p - '0');
      continue;
    }
    size_t& largest = after_point ? out.precision : out.width;
    if (number > largest) largest = number;
    number = 0;
    if (p == end) return;
    if (*p == '.') after_point = true;
  }
}

// Reads the conversion at p (a "%" not followed by another). False when it
// is no conversion of the table or does not fit its field.
[[gnu::always_inline]] inline bool parse_conversion(const char* p, ParsedConversion& out) {
  const char* letters = p + 1;
  while (!is_ascii_letter(*letters)) {
    if (!is_field_char(*letters)) return false;  // the terminator among them: the format ends inside
    ++letters;
  }
  const size_t prefix = static_cast<size_t>(letters - p);
  for (int8_t row : kRowsByFirstLetter[static_cast<size_t>(lower(*letters) - 'a')]) {
    if (row < 0) break;
    const Conversion& c = kConversions[static_cast<size_t>(row)];
    size_t k = 1;
    while (k < c.letters.size() && lower(letters[k]) == c.letters[k]) ++k;
    if (k != c.letters.size()) continue;
    out.conversion = &c;
    out.length = prefix + k;
    out.upper = letters[k - 1] == 'X';
    out.exponent = c.letters[0] == 'e';  // no flag, width or precision has the letter
    out.plain = prefix == 1 && c.plain != Plain::none;
    if (out.plain) return true;
    // The letters sprintf gets: the replacement, or the letters as they
    // stand where their case means something to sprintf ("%X", "%E",
    // "%F", "%G"); any other letter in lower case, so that "%S", "%C" or "%LF"
    // cannot ask sprintf for an argument of another type.
    const size_t tail_length = c.replacement != nullptr ? 1 : k;
    if (prefix + tail_length >= kFieldSize) return false;
    char* f = out.field;
    for (size_t i = 0; i < prefix; ++i) *f++ = p[i];
    if (c.replacement != nullptr) {
      *f++ = c.replacement[0];
    } else {
      for (size_t i = 0; i < k; ++i) {
        const char l = c.letters[i];
        *f++ = l == 'x' || l == 'e' || l == 'f' || l == 'g' ? letters[i] : l;
      }
    }
    *f = '\0';
    read_numbers(p + 1, letters, out);
    return true;
  }
  return false;
}

// Whether the conversion's text can fit an array at all, judged from its
// width and precision alone. A precision makes a number longer but only
// shortens a text argument.
bool within_limits(const ParsedConversion& parsed) {
  const size_t limit = static_cast<size_t>(g_max_count);
  if (parsed.width >= limit) return false;
  const ArgClass arg_class = parsed.conversion->arg_class;
  return parsed.precision < limit || (arg_class != ArgClass::integer && arg_class != ArgClass::floating);
}

bool create_buffers() {
  if (g_result == nullptr) g_result = static_cast<char*>(XAR_ALLOC(0, 1, kResultExtension));
  if (g_scratch == nullptr) g_scratch = static_cast<char*>(XAR_ALLOC(kScratchCount, 1, kScratchExtension));
  if (g_wide == nullptr) g_wide = static_cast<char*>(XAR_ALLOC(kScratchCount, 1, kScratchExtension));
  if (g_result == nullptr || g_scratch == nullptr || g_wide == nullptr) return false;
  if (g_max_count == 0) XAR_PARAMS(&g_result, nullptr, nullptr, nullptr, &g_max_count);
  return true;
}

// Brings an array to at least n bytes. False when it cannot hold them.
bool reserve(char** array, size_t n) {
  if (n > static_cast<size_t>(g_max_count)) return false;
  if (static_cast<size_t>(XAR_COUNT(array)) >= n) return true;
  XAR_RESIZE(array, static_cast<int32_t>(n));
  return static_cast<size_t>(XAR_COUNT(array)) >= n;
}

// Copies n bytes. The pieces of a text are mostly a few bytes long, for
// which a plain loop costs less than a call.
[[gnu::always_inline]] inline void copy(char* to, const char* from, size_t n) {
  if (n > 32) {
    std::memcpy(to, from, n);
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    to[i] = from[i];
    __asm__("" : : "r"(to) : "memory");  // keeps the loop from becoming a memcpy call
  }
}

// Clears n bytes, in the same way.
[[gnu::always_inline]] inline void clear(char* to, size_t n) {
  if (n > 32) {
    std::memset(to, 0, n);
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    to[i] = '\0';
    __asm__("" : : "r"(to) : "memory");  // keeps the loop from becoming a memset call
  }
}

// The result buffer while a call fills it. The new text is written over
// the old one and on into the array's room, and the count follows once, at
// the end of the call (or before the array must grow), so that most pieces
// cost a test and a copy. Every byte past the count stays zero, as the
// array requires: the count grows over what was written, or shrinks, which
// clears what is left of the old text.
struct Result {
  size_t length = 0;   // bytes written
  size_t counted = 0;  // bytes the array's count covers
  size_t room = 0;     // bytes the array has room for

  // Takes the array, whose count is the old text's length.
  void start(size_t count) {
    length = 0;
    counted = count;
    room = static_cast<size_t>(tev::xar::room(tev::xar::header_of(g_result)));
  }
  char* end() const { return g_result + length; }
  size_t left() const { return room - length; }
  // Brings the count to what was written; within the room this cannot fail.
  void commit() {
    if (length > counted)
      XAR_EXTEND(&g_result, static_cast<int32_t>(length - counted));
    else if (length < counted)
      XAR_SHRINK(&g_result, static_cast<int32_t>(counted - length));
    counted = length;
  }
  // Clears bytes written at p but not kept, where they lie past the count.
  void forget(char* p, size_t n) const {
    char* const room_start = g_result + counted;
    if (p + n > room_start) {
      char* from = std::max(p, room_start);
      clear(from, static_cast<size_t>(p + n - from));
    }
  }
  [[gnu::always_inline]] bool append(const char* bytes, size_t n) {
    if (n <= left()) {
      copy(end(), bytes, n);
      length += n;
      return true;
    }
    // Past the room: the array grows as XAR_APPEND grows it.
    if (length + n > static_cast<size_t>(g_max_count)) return false;
    commit();
    if (XAR_APPEND(&g_result, static_cast<int32_t>(n), bytes) == nullptr) return false;
    length = counted = length + n;
    room = static_cast<size_t>(tev::xar::room(tev::xar::header_of(g_result)));
    return true;
  }
};
Result g_out;

[[gnu::always_inline]] inline bool append(const char* bytes, size_t n) { return g_out.append(bytes, n); }

// Renders one value with sprintf and appends its text (up to a zero byte,
// as a text ends): straight into the result's room when it fits, else
// through the scratch buffer, grown to the size of the text. With rule,
// the exponent rule is applied to the text.
template <typename T>
bool render(const char* field, T value, bool rule = false) {
  if (const size_t left = g_out.left(); left > 0) {
    char* at = g_out.end();
    const int n = std::snprintf(at, left, field, value);
    if (n >= 0 && static_cast<size_t>(n) < left) {
      if (rule) tevtext::apply_exponent_rule(at, field);
      size_t length = 0;
      while (at[length] != '\0') ++length;
      g_out.forget(at + length, static_cast<size_t>(n) + 1 - length);
      g_out.length += length;
      return true;
    }
    g_out.forget(at, left);  // what did not fit leaves no trace
    if (n < 0) return false;
  }
  size_t room = static_cast<size_t>(XAR_COUNT(&g_scratch));
  int n = std::snprintf(g_scratch, room, field, value);
  if (n < 0) return false;
  if (static_cast<size_t>(n) >= room) {
    if (!reserve(&g_scratch, static_cast<size_t>(n) + 1)) return false;
    if (std::snprintf(g_scratch, static_cast<size_t>(n) + 1, field, value) != n) return false;
  }
  if (rule) tevtext::apply_exponent_rule(g_scratch, field);
  return append(g_scratch, std::strlen(g_scratch));
}

// The earlier result, which this call is about to overwrite: a text
// argument must not point into it.
struct EarlierResult {
  uintptr_t begin = 0, end = 0;
  bool holds(const void* p) const {
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    return a >= begin && a < end;
  }
};

bool render_conversion(const ParsedConversion& parsed, va_list& args, const EarlierResult& earlier) {
  const char* field = parsed.field;
  switch (parsed.conversion->arg_class) {
    case ArgClass::integer:
      switch (parsed.conversion->int_type) {
        case IntType::uint_:
          return render(field, va_arg(args, unsigned));
        case IntType::long_:
          return render(field, va_arg(args, long));
        case IntType::ulong_:
          return render(field, va_arg(args, unsigned long));
        default:
          return render(field, va_arg(args, int));
      }
    case ArgClass::floating: {
      double value = va_arg(args, double);
      if (!(std::fabs(value) >= 1e-30)) value = 0.0;  // NaN too
      return render(field, value, parsed.exponent);
    }
    case ArgClass::narrow: {
      const char* text = va_arg(args, const char*);
      if (text == nullptr || earlier.holds(text)) return false;
      return render(field, text);
    }
    case ArgClass::wide: {
      const TevWchar* text = va_arg(args, const TevWchar*);
      if (text == nullptr || earlier.holds(text)) return false;
      size_t need = 3 * static_cast<size_t>(wstrlen(text)) + 1;
      if (!reserve(&g_wide, need)) return false;
      wstostr(g_wide, text);
      tevtext::apply_precision_cut(g_wide, field);
      return render(field, static_cast<const char*>(g_wide));
    }
    case ArgClass::path: {
      const char* text = va_arg(args, const char*);
      if (text == nullptr || earlier.holds(text)) return false;
      char path[kPathFieldSize] = {};
      size_t length = std::strlen(text);
      if (length < kPathFieldSize) std::memcpy(path, text, length + 1);  // longer: taken as empty
      for (char* c = path; *c != '\0'; ++c)
        if (*c == '/' || *c == '|') *c = '\\';
      return render(field, static_cast<const char*>(path));
    }
  }
  return false;
}

// Writes a conversion whose text is plain straight into the result: the
// text argument itself, the character, or the digits of the number, as
// sprintf writes them.
bool append_plain(const ParsedConversion& parsed, va_list& args, const EarlierResult& earlier) {
  static_assert(sizeof(long) == sizeof(int), "every integer conversion takes one 32-bit word");
  const Plain plain = parsed.conversion->plain;
  if (plain == Plain::text) {
    const char* text = va_arg(args, const char*);
    if (text == nullptr || earlier.holds(text)) return false;
    // A short text is copied while it is measured.
    char* to = g_out.end();
    const size_t left = std::min<size_t>(g_out.left(), 32);
    size_t n = 0;
    while (n < left && text[n] != '\0') {
      to[n] = text[n];
      ++n;
    }
    if (text[n] == '\0') {
      g_out.length += n;
      return true;
    }
    g_out.forget(to, n);
    return append(text, std::strlen(text));
  }
  if (plain == Plain::character) {
    const char c = static_cast<char>(va_arg(args, int));
    return c == '\0' || append(&c, 1);  // the rendered text ends at a zero byte: nothing is written
  }
  const unsigned value = va_arg(args, unsigned);
  char digits[12];
  char* const end = digits + sizeof digits;
  char* p = end;
  switch (plain) {
    case Plain::signed_decimal:
    case Plain::unsigned_decimal: {
      const bool negative = plain == Plain::signed_decimal && static_cast<int>(value) < 0;
      unsigned magnitude = negative ? 0u - value : value;
      do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
      } while (magnitude != 0);
      if (negative) *--p = '-';
      break;
    }
    case Plain::hex: {
      const char* figures = parsed.upper ? "0123456789ABCDEF" : "0123456789abcdef";
      unsigned v = value;
      do {
        *--p = figures[v & 15];
        v >>= 4;
      } while (v != 0);
      break;
    }
    default: {  // octal
      unsigned v = value;
      do {
        *--p = static_cast<char>('0' + (v & 7));
        v >>= 3;
      } while (v != 0);
      break;
    }
  }
  return append(p, static_cast<size_t>(end - p));
}

}  // namespace

namespace tevtext {

void apply_exponent_rule(char* text, const char* field) {
  // The first "e"; when there is none, the first "E".
  char* letter = nullptr;
  char* capital = nullptr;
  for (char* c = text; *c != '\0' && letter == nullptr; ++c) {
    if (*c == 'e') letter = c;
    if (*c == 'E' && capital == nullptr) capital = c;
  }
  if (letter == nullptr) letter = capital;
  if (letter == nullptr) return;
  // Behind the letter and the exponent's sign: a "0" followed by two
  // digits is dropped, so that an exponent below 100 has two digits.
  if (letter[1] == '\0' || letter[2] != '0' || !is_digit(letter[3]) || !is_digit(letter[4])) return;
  std::memmove(letter + 2, letter + 3, std::strlen(letter + 3) + 1);
  // The field keeps its width: the space that the removal took is put
  // back, in front of the text or, when left-justified, behind it.
  const char* p = field + 1;
  bool left = false;
  if (*p == '-') {
    left = true;
    ++p;
  } else if (!is_digit(*p)) {
    ++p;
  }
  size_t width = 0;
  while (is_digit(*p)) width = width * 10 + static_cast<size_t>(*p++ - '0');
  size_t length = std::strlen(text);
  if (length >= width) return;
  if (left) {
    text[length] = ' ';
    text[length + 1] = '\0';
  } else {
    std::memmove(text + 1, text, length + 1);
    text[0] = ' ';
  }
}

void apply_precision_cut(char* text, const char* field) {
  const char* point = std::strchr(field, '.');
  if (point == nullptr) return;
  size_t precision = 0;
  for (const char* p = point + 1; is_digit(*p); ++p)
    precision = precision > 100000000 ? precision : precision * 10 + static_cast<size_t>(*p - '0');
  size_t length = std::strlen(text);
  if (precision >= length) return;
  // End the text at the last character boundary within the precision, so
  // that sprintf, which counts bytes, gets whole characters only; a
  // precision shorter than the first character leaves no text. Characters
  // are those of the converted text's encoding.
  size_t end = 0;
  while (end < length) {
    size_t next = std::min(length, end + tevtext::narrow_character_bytes(text + end));
    if (next > precision) break;
    end = next;
  }
  text[end] = '\0';
}

}  // namespace tevtext

extern "C" char* tev_vsprintf(char* dest, const char* format, va_list args) {
  if (format == nullptr) return nullptr;
  size_t format_length = 0;
  while (format_length <= kMaxFormat && format[format_length] != '\0') ++format_length;
  if (format_length > kMaxFormat) {
    std::printf("tev_sprintf   format too long \n");
    return nullptr;
  }
  if (!create_buffers()) return nullptr;
  const size_t old_length = static_cast<size_t>(XAR_COUNT(&g_result));
  EarlierResult earlier;
  earlier.begin = reinterpret_cast<uintptr_t>(g_result);
  earlier.end = earlier.begin + old_length;
  // A format that is an earlier result is read from a copy.
  char format_copy[kMaxFormat + 1];
  if (earlier.holds(format)) {
    std::strcpy(format_copy, format);
    format = format_copy;
  }

  va_list ap;
  va_copy(ap, args);
  g_out.start(old_length);
  bool ok = true;
  const char* p = format;
  while (ok && *p != '\0') {
    if (*p != '%') {
      // A run of whole characters up to the next "%" that starts one.
      const char* end = p;
      while (*end != '\0' && *end != '%') end += character_bytes(end);
      ok = append(p, static_cast<size_t>(end - p));
      p = end;
    } else if (p[1] == '%') {
      ok = append("%", 1);
      p += 2;
    } else {
      ParsedConversion parsed;
      ok = parse_conversion(p, parsed) && within_limits(parsed) &&
           (parsed.plain ? append_plain(parsed, ap, earlier) : render_conversion(parsed, ap, earlier));
      p += parsed.length;
    }
  }
  va_end(ap);
  ok = ok && append("", 1);
  g_out.commit();  // a failed call keeps the text built so far
  if (!ok) return nullptr;
  if (dest == nullptr) return g_result;
  const size_t count = g_out.length;
  uintptr_t d = reinterpret_cast<uintptr_t>(dest);
  uintptr_t r = reinterpret_cast<uintptr_t>(g_result);
  if (d < r + count && r < d + count) return nullptr;  // the destination overlaps the result buffer
  copy(dest, g_result, count);
  return dest;
}

extern "C" char* tev_sprintf(char* dest, const char* format, ...) {
  va_list args;
  va_start(args, format);
  char* result = tev_vsprintf(dest, format, args);
  va_end(args);
  return result;
}

extern "C" int tev_swprintf(TevWchar* dest, const char* format, ...) {
  if (dest == nullptr) return 0;
  va_list args;
  va_start(args, format);
  char* text = tev_vsprintf(nullptr, format, args);
  va_end(args);
  if (text == nullptr) return 0;
  strtows(dest, text);
  return wstrlen(dest);
}

extern "C" int tev_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char* text = tev_vsprintf(nullptr, format, args);
  va_end(args);
  if (text == nullptr) return 0;
  std::printf("%s", text);
  return static_cast<int>(std::strlen(text));
}
