// The library's formatter: a subset of the printf conversions, plus %ws (a
// wide string, written in the narrow encoding of the current language) and
// %pd / %pf (a path, written with backslashes). Each conversion is handed
// to sprintf on its own; the pieces are collected in a process-wide result
// buffer. Floating-point output is made uniform: magnitudes below 1e-30
// print as zero and exponents print with two digits where they can.
//
// Every size is checked: a conversion longer than its 19-character field,
// a field width or precision that no buffer could hold (refused from the
// number, before anything is rendered), a conversion whose text outgrows
// the scratch buffer, a format that ends inside a character or a conversion, or
// a null text argument make the call fail or size the buffer; nothing is
// written past a buffer and nothing is read past the terminator.
#include <array>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "tev/tev_text.h"
#include "tev/tev_xarray.h"
#include "text/text_internal.h"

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

struct Conversion {
  std::string_view letters;
  const char* replacement;  // what sprintf gets instead of the letters, or null
  ArgClass arg_class;
  IntType int_type;
};

// Searched in this order; each row compares over its own length, without
// regard to letter case.
constexpr std::array<Conversion, 19> kConversions = {{
    {"d", nullptr, ArgClass::integer, IntType::int_},
    {"f", nullptr, ArgClass::floating, IntType::none},
    {"lf", nullptr, ArgClass::floating, IntType::none},
    {"s", nullptr, ArgClass::narrow, IntType::none},
    {"ws", "s", ArgClass::wide, IntType::none},
    {"e", nullptr, ArgClass::floating, IntType::none},
    {"g", nullptr, ArgClass::floating, IntType::none},
    {"c", nullptr, ArgClass::integer, IntType::int_},
    {"i", nullptr, ArgClass::integer, IntType::int_},
    {"o", nullptr, ArgClass::integer, IntType::uint_},
    {"u", nullptr, ArgClass::integer, IntType::uint_},
    {"x", nullptr, ArgClass::integer, IntType::uint_},
    {"ld", nullptr, ArgClass::integer, IntType::long_},
    {"li", nullptr, ArgClass::integer, IntType::long_},
    {"lo", nullptr, ArgClass::integer, IntType::ulong_},
    {"lu", nullptr, ArgClass::integer, IntType::ulong_},
    {"lx", nullptr, ArgClass::integer, IntType::ulong_},
    {"pd", "s", ArgClass::path, IntType::none},
    {"pf", "s", ArgClass::path, IntType::none},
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

bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// Flags, width, precision and the point: the only bytes a conversion may
// have before its letters. "*" and "$" would make sprintf read arguments
// of its own and are refused.
bool is_spec_char(char c) { return c != '\0' && std::strchr("-+ #0123456789.", c) != nullptr; }

struct ParsedConversion {
  const Conversion* conversion = nullptr;
  char field[kFieldSize] = {};  // what sprintf gets
  size_t length = 0;            // bytes of the format it took, from the "%"
  size_t width = 0;             // the largest number before the point
  size_t precision = 0;         // the largest number after it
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
bool parse_conversion(const char* p, ParsedConversion& out) {
  const char* letters = p + 1;
  while (*letters != '\0' && !is_letter(*letters)) {
    if (!is_spec_char(*letters)) return false;
    ++letters;
  }
  if (*letters == '\0') return false;  // the format ends inside the conversion
  size_t prefix = static_cast<size_t>(letters - p);
  for (const Conversion& c : kConversions) {
    size_t k = 0;
    while (k < c.letters.size() && lower(letters[k]) == c.letters[k]) ++k;
    if (k != c.letters.size()) continue;
    // The letters sprintf gets: the replacement, or the letters as they
    // stand where their case means something to sprintf ("%X", "%E",
    // "%G"); any other letter in lower case, so that "%S", "%C" or "%LF"
    // cannot ask sprintf for an argument of another type.
    char tail[3] = {};
    if (c.replacement != nullptr) {
      std::strcpy(tail, c.replacement);
    } else {
      for (size_t i = 0; i < k; ++i) {
        char l = c.letters[i];
        tail[i] = l == 'x' || l == 'e' || l == 'g' ? letters[i] : l;
      }
    }
    size_t tail_length = std::strlen(tail);
    if (prefix + tail_length >= kFieldSize) return false;
    std::memcpy(out.field, p, prefix);
    std::memcpy(out.field + prefix, tail, tail_length + 1);
    out.conversion = &c;
    out.length = prefix + k;
    read_numbers(p + 1, letters, out);
    return true;
  }
  return false;
}

// True when the format, up to its first unusable conversion, has a
// wide-string conversion.
bool has_wide_conversion(const char* p) {
  while (*p != '\0') {
    if (*p != '%') {
      p += character_bytes(p);
    } else if (p[1] == '%') {
      p += 2;
    } else {
      ParsedConversion parsed;
      if (!parse_conversion(p, parsed)) return false;
      if (parsed.conversion->arg_class == ArgClass::wide) return true;
      p += parsed.length;
    }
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

bool append(const char* bytes, size_t n) {
  if (n == 0) return true;
  if (static_cast<size_t>(XAR_COUNT(&g_result)) + n > static_cast<size_t>(g_max_count)) return false;
  return XAR_APPEND(&g_result, static_cast<int32_t>(n), bytes) != nullptr;
}

// Renders one value with sprintf into the scratch buffer, growing it when
// the text needs more room than it has.
template <typename T>
bool render(const char* field, T value) {
  size_t room = static_cast<size_t>(XAR_COUNT(&g_scratch));
  int n = std::snprintf(g_scratch, room, field, value);
  if (n < 0) return false;
  if (static_cast<size_t>(n) < room) return true;
  if (!reserve(&g_scratch, static_cast<size_t>(n) + 1)) return false;
  return std::snprintf(g_scratch, static_cast<size_t>(n) + 1, field, value) == n;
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
      if (!render(field, value)) return false;
      if (std::strpbrk(field, "eE") != nullptr) tevtext::apply_exponent_rule(g_scratch, field);
      return true;
    }
    case ArgClass::narrow: {
      const char* text = va_arg(args, const char*);
      if (text == nullptr || earlier.holds(text)) return false;
      if (!reserve(&g_scratch, std::strlen(text) + 1)) return false;
      return render(field, text);
    }
    case ArgClass::wide: {
      const TevWchar* text = va_arg(args, const TevWchar*);
      if (text == nullptr || earlier.holds(text)) return false;
      size_t need = 3 * static_cast<size_t>(wstrlen(text)) + 1;
      if (!reserve(&g_wide, need) || !reserve(&g_scratch, need)) return false;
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
      if (!reserve(&g_scratch, std::strlen(path) + 1)) return false;
      return render(field, static_cast<const char*>(path));
    }
  }
  return false;
}

}  // namespace

namespace tevtext {

void apply_exponent_rule(char* text, const char* field) {
  char* letter = std::strchr(text, 'e');
  if (letter == nullptr) letter = std::strchr(text, 'E');
  if (letter == nullptr) return;
  // Behind the letter and the exponent's sign: a "0" followed by two
  // digits is dropped, so that an exponent below 100 has two digits.
  bool removed = false;
  if (letter[1] != '\0' && letter[2] == '0' && std::isdigit(static_cast<unsigned char>(letter[3])) &&
      std::isdigit(static_cast<unsigned char>(letter[4]))) {
    std::memmove(letter + 2, letter + 3, std::strlen(letter + 3) + 1);
    removed = true;
  }
  // The field keeps its width: the space that the removal took is put
  // back, in front of the text or, when left-justified, behind it.
  const char* p = field + 1;
  bool left = false;
  if (*p == '-') {
    left = true;
    ++p;
  } else if (!std::isdigit(static_cast<unsigned char>(*p))) {
    ++p;
  }
  size_t width = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) width = width * 10 + static_cast<size_t>(*p++ - '0');
  size_t length = std::strlen(text);
  if (!removed || length >= width) return;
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
  for (const char* p = point + 1; std::isdigit(static_cast<unsigned char>(*p)); ++p)
    precision = precision > 100000000 ? precision : precision * 10 + static_cast<size_t>(*p - '0');
  size_t length = std::strlen(text);
  if (precision >= length) return;
  // End the text at the last character boundary within the precision, so
  // that sprintf, which counts bytes, gets whole characters only; a
  // precision shorter than the first character leaves no text.
  size_t end = 0;
  while (end < length) {
    size_t next = end + character_bytes(text + end);
    if (next > precision) break;
    end = next;
  }
  text[end] = '\0';
}

}  // namespace tevtext

extern "C" char* tev_vsprintf(char* dest, const char* format, va_list args) {
  if (format == nullptr) return nullptr;
  if (strnlen(format, kMaxFormat + 1) > kMaxFormat) {
    std::printf("tev_sprintf   format too long \n");
    return nullptr;
  }
  if (!create_buffers()) return nullptr;
  EarlierResult earlier;
  earlier.begin = reinterpret_cast<uintptr_t>(g_result);
  earlier.end = earlier.begin + static_cast<uintptr_t>(XAR_COUNT(&g_result));
  // A format that is an earlier result is read from a copy.
  char format_copy[kMaxFormat + 1];
  if (earlier.holds(format)) {
    std::strcpy(format_copy, format);
    format = format_copy;
  }
  // Converting a wide string may settle the language, which formats its
  // own texts: that must happen before this call fills the buffers.
  if (!tevtext::language_settled() && has_wide_conversion(format)) {
    lang_get();
    earlier.begin = reinterpret_cast<uintptr_t>(g_result);
    earlier.end = earlier.begin + static_cast<uintptr_t>(XAR_COUNT(&g_result));
  }

  va_list ap;
  va_copy(ap, args);
  XAR_RESIZE(&g_result, 0);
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
      ok = parse_conversion(p, parsed) && within_limits(parsed) && render_conversion(parsed, ap, earlier) &&
           append(g_scratch, std::strlen(g_scratch));
      p += parsed.length;
    }
  }
  va_end(ap);
  if (!ok || !append("", 1)) return nullptr;
  if (dest == nullptr) return g_result;
  size_t count = static_cast<size_t>(XAR_COUNT(&g_result));
  uintptr_t d = reinterpret_cast<uintptr_t>(dest);
  uintptr_t r = reinterpret_cast<uintptr_t>(g_result);
  if (d < r + count && r < d + count) return nullptr;  // the destination overlaps the result buffer
  std::memcpy(dest, g_result, count);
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
  lang_get();  // settled before the result buffer is filled and converted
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
