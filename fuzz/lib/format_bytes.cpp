// The formatter on arbitrary bytes as its format. Every conversion takes
// its argument from a pool in which each word is safe for every argument
// class: read as an integer it is any number, two of them read as a double
// are any double, read as a text (narrow, wide or path) it points at bytes
// that end in four zero bytes, so that they are a terminated narrow text
// and, read in 16-bit units, a terminated wide one.
//
// A result must be a terminated text within the limit of the result
// buffer, the same with a destination of exactly its size, and the same
// again, as units, from tev_swprintf into exactly the room it promises.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/lib/fuzz_util.h"
#include "tev/tev_text.h"

namespace {

// Texts of the pool, each 4-aligned and ending in four zero bytes.
alignas(4) const char kPlain[] = "ab\0\0";
alignas(4) const char kPath[] = "dir/sub|file.txt\0\0\0";
alignas(4) const char kEuc[] = "\xA4\xA2\xA4\xA4 \x8E\xB1\0\0\0";
alignas(4) const char kHigh[] = "\xFF\xFE\x80\x81\x8F\xA1\xA1\0\0\0";
alignas(4) char g_long[600];  // over the 255 bytes of a path

const char* text_for(uint8_t selector) {
  switch (selector % 5) {
    case 0:
      return kPlain;
    case 1:
      return kPath;
    case 2:
      return kEuc;
    case 3:
      return kHigh;
    default:
      return g_long;
  }
}

// 520 words: more than a format of 500 bytes can take (at most 250
// conversions of two words each).
constexpr int kWords = 520;
const char* g_pool[kWords];

#define TEV_W4(i) g_pool[i], g_pool[i + 1], g_pool[i + 2], g_pool[i + 3]
#define TEV_W20(i) TEV_W4(i), TEV_W4(i + 4), TEV_W4(i + 8), TEV_W4(i + 12), TEV_W4(i + 16)
#define TEV_W100(i) TEV_W20(i), TEV_W20(i + 20), TEV_W20(i + 40), TEV_W20(i + 60), TEV_W20(i + 80)
#define TEV_POOL TEV_W100(0), TEV_W100(100), TEV_W100(200), TEV_W100(300), TEV_W100(400), TEV_W20(500)

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A wide text that does not convert is reported on standard output.
  std::freopen("/dev/null", "w", stdout);
  std::memset(g_long, 'x', sizeof g_long - 4);
  g_long[100] = '/';
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first byte: the language (0 or 1, whose wide texts are EUC-JP) and
  // the pool's texts; the rest: the format, up to its first zero byte.
  lang_set(data[0] & 1);
  for (int i = 0; i < kWords; ++i) g_pool[i] = text_for(static_cast<uint8_t>(data[0] >> 1) + i);
  const std::string format(reinterpret_cast<const char*>(data + 1),
                           strnlen(reinterpret_cast<const char*>(data + 1), size - 1));

  const char* shared = tev_sprintf(nullptr, format.c_str(), TEV_POOL);
  if (shared == nullptr) {
    std::vector<char> untouched(8, '\x55');
    tevfuzz::check(tev_sprintf(untouched.data(), format.c_str(), TEV_POOL) == nullptr,
                   "fails once, fails again");
    tevfuzz::check(untouched[0] == '\x55', "a failed call wrote its destination");
    return 0;
  }
  const std::string text(shared);
  tevfuzz::check(text.size() < 2047984, "a result beyond the buffer's limit");

  std::vector<char> dest(text.size() + 1);
  tevfuzz::check(tev_sprintf(dest.data(), format.c_str(), TEV_POOL) == dest.data(),
                 "no result with a destination");
  tevfuzz::check(text == dest.data(), "another text with a destination");

  std::vector<TevWchar> wide(text.size() + 1);
  const int units = tev_swprintf(wide.data(), format.c_str(), TEV_POOL);
  tevfuzz::check(
      units >= 0 && static_cast<size_t>(units) <= text.size() && wide[static_cast<size_t>(units)] == 0,
      "tev_swprintf's count or terminator");
  return 0;
}
