// The formatter against snprintf: formats built from the input out of
// text, "%%" and the conversions of the table (flags, width, precision,
// letters in either case, the wide-string and path letters), with
// arguments from the input. The expected text is each conversion rendered
// by snprintf, with what the formatter adds: magnitudes below 1e-30 as
// zero, a wide text as its narrow text, a path with backslashes (empty
// beyond 255 bytes), and no zero byte from %c. A conversion of more than 19
// characters is refused.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/lib/fuzz_util.h"
#include "tev/tev_text.h"

namespace {

enum class Kind { integer, unsigned_integer, character, floating, narrow, wide, path };

struct Letters {
  const char* ours;    // as written in the format
  const char* theirs;  // what snprintf gets
  Kind kind;
};

constexpr Letters kLetters[] = {
    {"d", "d", Kind::integer},
    {"i", "i", Kind::integer},
    {"D", "d", Kind::integer},
    {"ld", "ld", Kind::integer},
    {"li", "li", Kind::integer},
    {"u", "u", Kind::unsigned_integer},
    {"x", "x", Kind::unsigned_integer},
    {"X", "X", Kind::unsigned_integer},
    {"o", "o", Kind::unsigned_integer},
    {"lu", "lu", Kind::unsigned_integer},
    {"lx", "lx", Kind::unsigned_integer},
    {"LX", "lX", Kind::unsigned_integer},
    {"lo", "lo", Kind::unsigned_integer},
    {"c", "c", Kind::character},
    {"f", "f", Kind::floating},
    {"lf", "lf", Kind::floating},
    {"e", "e", Kind::floating},
    {"E", "E", Kind::floating},
    {"g", "g", Kind::floating},
    {"G", "G", Kind::floating},
    {"s", "s", Kind::narrow},
    {"S", "s", Kind::narrow},
    {"ws", "s", Kind::wide},
    {"pd", "s", Kind::path},
    {"pf", "s", Kind::path},
};
constexpr size_t kLetterCount = sizeof kLetters / sizeof kLetters[0];

// Reads the input a byte at a time; zeros once it is used up.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = w << 8 | byte();
    return w;
  }
  std::string text(size_t max) {
    size_t n = byte() % (max + 1);
    std::string t;
    for (size_t i = 0; i < n; ++i) t += static_cast<char>(0x20 + byte() % 0x5F);  // printable ASCII
    return t;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Every text argument lives here until the call is over.
struct Arguments {
  std::vector<uint32_t> words;  // as the formatter reads them: doubles take two
  std::vector<std::string> narrow;
  std::vector<std::u16string> wide;
  void add(uint32_t w) { words.push_back(w); }
  void add(double d) {
    uint32_t w[2];
    std::memcpy(w, &d, sizeof d);
    words.push_back(w[0]);
    words.push_back(w[1]);
  }
};

double any_double(Input& in) {
  switch (in.byte() % 8) {
    case 0:
      return 0.0;
    case 1:
      return static_cast<int32_t>(in.word());
    case 2:
      return std::ldexp(static_cast<double>(static_cast<int32_t>(in.word())),
                        static_cast<int8_t>(in.byte()) * 4);
    case 3:
      return static_cast<int32_t>(in.word()) * 1e-31;
    default: {
      uint64_t bits = static_cast<uint64_t>(in.word()) << 32 | in.word();
      double d;
      std::memcpy(&d, &bits, sizeof d);
      return d;  // any bits: NaN and infinities too
    }
  }
}

// One conversion: its text for the formatter, the rendered text snprintf
// gives for it, and its argument words.
bool add_conversion(Input& in, Arguments& args, std::string& format, std::string& expected,
                    std::vector<std::string>& keep) {
  std::string flags;
  const uint8_t f = in.byte();
  for (int i = 0; i < 5; ++i)
    if (f & (1 << i)) flags += "-+ #0"[i];
  std::string field = flags;
  const uint8_t w = in.byte();
  if (w & 0x80) field += std::to_string(w & 0x40 ? (w & 0x3F) * 97 : w & 0x3F);  // now and then past 500
  const uint8_t p = in.byte();
  if (p & 0x80) field += "." + (p & 0x40 ? std::string() : std::to_string(p & 0x3F));
  const Letters& letters = kLetters[in.byte() % kLetterCount];
  const std::string ours = "%" + field + letters.ours;
  const std::string theirs = "%" + field + letters.theirs;
  format += ours;
  char small[64];
  std::vector<char> big;
  bool refused = false;  // by snprintf: then by the formatter too
  auto render = [&](auto value) {
    int n = std::snprintf(small, sizeof small, theirs.c_str(), value);
    if (n < 0) {
      refused = true;
      return std::string();
    }
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    big.resize(static_cast<size_t>(n) + 1);
    std::snprintf(big.data(), big.size(), theirs.c_str(), value);
    return std::string(big.data(), static_cast<size_t>(n));
  };
  std::string rendered;
  switch (letters.kind) {
    case Kind::integer:
    case Kind::unsigned_integer:
    case Kind::character: {
      uint32_t v = in.word();
      args.add(v);
      rendered = letters.kind == Kind::unsigned_integer ? render(v) : render(static_cast<int32_t>(v));
      // The rendered text is a terminated text: %c of 0 ends it.
      if (letters.kind == Kind::character) rendered.resize(std::strlen(rendered.c_str()));
      break;
    }
    case Kind::floating: {
      double v = any_double(in);
      args.add(v);
      rendered = render(std::fabs(v) >= 1e-30 ? v : 0.0);
      break;
    }
    case Kind::narrow:
    case Kind::wide:
    case Kind::path: {
      std::string t = in.text(letters.kind == Kind::path && (in.byte() & 1) ? 300 : 40);
      if (letters.kind == Kind::wide) {
        args.wide.emplace_back(t.begin(), t.end());
        args.add(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(args.wide.back().c_str())));
      } else {
        keep.push_back(t);
        args.add(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(keep.back().c_str())));
      }
      if (letters.kind == Kind::path) {
        if (t.size() > 255) t.clear();
        for (char& c : t)
          if (c == '/' || c == '|') c = '\\';
      }
      rendered = render(t.c_str());
      break;
    }
  }
  if (theirs.size() > 19) return false;  // the conversion with the letters sprintf gets
  if (refused) return false;
  expected += rendered;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lang_set(0);
  Input in(data, size);
  Arguments args;
  args.wide.reserve(300);
  std::vector<std::string> keep;
  keep.reserve(300);
  std::string format, expected;
  bool accepted = true;
  while (!in.empty() && format.size() < 440 && args.words.size() < 500) {
    switch (in.byte() % 4) {
      case 0: {
        std::string t = in.text(20);
        for (char& c : t)
          if (c == '%') c = '=';
        format += t;
        expected += t;
        break;
      }
      case 1:
        format += "%%";
        expected += "%";
        break;
      default:
        accepted = add_conversion(in, args, format, expected, keep) && accepted;
        break;
    }
  }
  args.words.resize(520);
  const uint32_t* w = args.words.data();
#define TEV_W4(i) w[i], w[i + 1], w[i + 2], w[i + 3]
#define TEV_W20(i) TEV_W4(i), TEV_W4(i + 4), TEV_W4(i + 8), TEV_W4(i + 12), TEV_W4(i + 16)
#define TEV_W100(i) TEV_W20(i), TEV_W20(i + 20), TEV_W20(i + 40), TEV_W20(i + 60), TEV_W20(i + 80)
  const char* result = tev_sprintf(nullptr, format.c_str(), TEV_W100(0), TEV_W100(100), TEV_W100(200),
                                   TEV_W100(300), TEV_W100(400), TEV_W20(500));
  if (!accepted) {
    if (result != nullptr) std::fprintf(stderr, "format: %s\ngot: %s\n", format.c_str(), result);
    tevfuzz::check(result == nullptr, "a conversion the formatter must refuse was accepted");
    return 0;
  }
  if (result == nullptr) {
    std::fprintf(stderr, "format: %s\n", format.c_str());
    tevfuzz::check(false, "a format snprintf takes was refused");
  }
  if (expected != result)
    std::fprintf(stderr, "format: %s\nexpected: %s\ngot:      %s\n", format.c_str(), expected.c_str(),
                 result);
  tevfuzz::check(expected == result, "not the text snprintf gives");
  return 0;
}
