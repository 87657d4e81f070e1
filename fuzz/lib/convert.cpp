// The conversions in every language class: arbitrary narrow bytes and
// arbitrary wide units, each into a destination of exactly the size the
// routines promise to stay within (one unit per byte plus one; three bytes
// per unit plus one), then back and forth once more. After one round trip
// a text must be a fixed point: its narrow form converts to a wide form
// that gives the same narrow form again. In language 1 every narrow form
// written must be EUC-JP as the library writes it.
//
// The first byte of the input chooses the language and the routines; the
// rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/lib/fuzz_util.h"
#include "tev/tev_text.h"

namespace {

constexpr size_t kMaxText = 2048;

std::u16string to_wide(const std::string& narrow) {
  std::vector<TevWchar> dst(narrow.size() + 1, 0xAAAA);
  tevfuzz::check(strtows(dst.data(), narrow.c_str()) == dst.data(), "strtows did not return its destination");
  const size_t n = static_cast<size_t>(wstrlen(dst.data()));
  tevfuzz::check(n <= narrow.size(), "strtows wrote more units than bytes");
  return std::u16string(dst.begin(), dst.begin() + static_cast<std::ptrdiff_t>(n));
}

// The units of a u16string are TevWchar on both platforms (char16_t on
// Linux, the 16-bit wchar_t on Windows).
std::string to_narrow(const std::u16string& wide) {
  std::vector<char> dst(3 * wide.size() + 1, '\x55');
  tevfuzz::check(wstostr(dst.data(), reinterpret_cast<const TevWchar*>(wide.c_str())) == dst.data(), "wstostr did not return its destination");
  const size_t n = strnlen(dst.data(), dst.size());
  tevfuzz::check(n < dst.size(), "wstostr left no terminator");
  return std::string(dst.data(), n);
}

bool is_euc_jp(const std::string& text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.c_str());
  while (*p != 0) {
    if (*p < 0x80)
      p += 1;
    else if (*p == 0x8E && p[1] >= 0xA1 && p[1] <= 0xDF)
      p += 2;
    else if (*p >= 0xA1 && *p <= 0xFE && p[1] >= 0xA1 && p[1] <= 0xFE)
      p += 2;
    else
      return false;
  }
  return true;
}

// A round trip from a narrow form: it must come back unchanged.
void check_fixed_point(int language, const std::string& narrow) {
  if (language == 1) tevfuzz::check(is_euc_jp(narrow), "language 1 wrote bytes that are not EUC-JP");
  const std::u16string wide = to_wide(narrow);
  const std::string again = to_narrow(wide);
  if (again != narrow)
    std::fprintf(stderr, "language %d: %zu bytes came back as %zu\n", language, narrow.size(), again.size());
  tevfuzz::check(again == narrow, "a narrow form did not survive a round trip");
}

void single_characters(const std::string& narrow, const std::u16string& wide) {
  for (size_t i = 0; i < narrow.size(); ++i) {
    TevWchar unit = 0;
    const int used = tev_mbtowc(&unit, narrow.c_str() + i);
    tevfuzz::check(used == -1 || used == 1 || (used == 2 && i + 1 < narrow.size()),
                   "tev_mbtowc took too much");
  }
  for (TevWchar unit : wide) {
    char bytes[4];
    const int written = tev_wctomb(bytes, unit);
    tevfuzz::check(written == -1 || (written >= 1 && written <= 4), "tev_wctomb wrote too much");
  }
}

void euc_routines(const std::string& narrow, const std::u16string& wide) {
  std::vector<TevWchar> units(narrow.size() + 1);
  tevfuzz::check(euc_str_to_unicode_str(units.data(), narrow.c_str()) == units.data(), "no destination back");
  std::vector<char> bytes(3 * wide.size() + 1);
  tevfuzz::check(unicode_str_to_euc_str(bytes.data(), reinterpret_cast<const TevWchar*>(wide.c_str())) == bytes.data(), "no destination back");
  for (size_t i = 0; i + 1 < narrow.size(); i += 2) {
    unsigned char a = static_cast<unsigned char>(narrow[i]) % 0x5E + 0x21;
    unsigned char b = static_cast<unsigned char>(narrow[i + 1]) % 0x5E + 0x21;
    const unsigned char j1 = a, j2 = b;
    jis_to_sjis(&a, &b);
    sjis_to_jis(&a, &b);
    tevfuzz::check(a == j1 && b == j2, "a JIS pair did not survive Shift_JIS");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The routines report failed characters on standard output.
  std::freopen("/dev/null", "w", stdout);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int language = data[0] % 12;
  const int routines = data[0] / 12 % 4;
  lang_set(language);
  ++data;
  --size;
  if (size > kMaxText) size = kMaxText;

  const std::string narrow(reinterpret_cast<const char*>(data),
                           strnlen(reinterpret_cast<const char*>(data), size));
  std::u16string wide;
  for (size_t i = 0; i + 1 < size; i += 2) {
    const TevWchar unit = static_cast<TevWchar>(data[i] | data[i + 1] << 8);
    if (unit == 0) break;
    wide += unit;
  }
  switch (routines) {
    case 0:
      check_fixed_point(language, to_narrow(to_wide(narrow)));
      break;
    case 1:
      check_fixed_point(language, to_narrow(wide));
      break;
    case 2:
      single_characters(narrow, wide);
      break;
    default:
      euc_routines(narrow, wide);
      break;
  }
  return 0;
}
