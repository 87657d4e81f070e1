// The inline paths of XAR_APPEND, XAR_EXTEND and XAR_COUNT (macros of the
// public header) against the functions of the same name: the same
// sequences give the same arrays, byte for byte and move for move, and
// every damage the functions stop at is stopped on the inline path too,
// with the same line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "memory/memory_internal.h"
#include "support/child.h"
#include "tev/tev_memory.h"
#include "tev/tev_xarray.h"
#include "xarray/xarray_layout.h"

namespace {

using tev::xar::header_of;
using tev::xar::trailer_of;

constexpr const char* kFatalLine = "Serious internal error; cannot continue.\n";

// The whole block: header, room and trailer.
std::string block_bytes(void* elements) {
  const auto* header = reinterpret_cast<const char*>(header_of(elements));
  return std::string(header, 8u * tev::xar::units(header_of(elements)));
}

// The two ways to call each operation.
struct Calls {
  std::function<void*(void*, int32_t, const void*)> append;
  std::function<void*(void*, int32_t)> extend;
  std::function<int32_t(void*)> count;
};
const Calls kInline = {[](void* a, int32_t n, const void* s) { return XAR_APPEND(a, n, s); },
                       [](void* a, int32_t n) { return XAR_EXTEND(a, n); },
                       [](void* a) { return XAR_COUNT(a); }};
const Calls kFunctions = {[](void* a, int32_t n, const void* s) { return (XAR_APPEND)(a, n, s); },
                          [](void* a, int32_t n) { return (XAR_EXTEND)(a, n); },
                          [](void* a) { return (XAR_COUNT)(a); }};

// Appends across every growth point of arrays of several element sizes:
// steps of 1, 3 and 7 elements, from outside, from the array itself, and
// zeroed. After each step both arrays hold the same bytes.
TEST(XarrayInline, SameArraysAsTheFunctions) {
  for (int32_t elem_size : {1, 2, 4, 6, 300}) {
    for (int32_t ext : {1, 3, 300}) {
      SCOPED_TRACE(testing::Message() << "element size " << elem_size << ", extension " << ext);
      char* a = static_cast<char*>(XAR_ALLOC(0, elem_size, ext));
      char* b = static_cast<char*>((XAR_ALLOC)(0, elem_size, ext));
      std::vector<unsigned char> source(static_cast<size_t>(7 * elem_size));
      for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>(i + 1);
      for (int step = 0; step < 120; ++step) {
        const int32_t n = (step % 3 == 0) ? 1 : (step % 3 == 1 ? 3 : 7);
        void* ra;
        void* rb;
        const int32_t count = kInline.count(&a);
        if (step % 5 == 4 && count >= n) {  // from the array's own first elements
          ra = kInline.append(&a, n, a);
          rb = kFunctions.append(&b, n, b);
        } else if (step % 5 == 3) {
          ra = kInline.extend(&a, n);
          rb = kFunctions.extend(&b, n);
        } else {
          ra = kInline.append(&a, n, source.data());
          rb = kFunctions.append(&b, n, source.data());
        }
        ASSERT_EQ(static_cast<char*>(ra) - a, static_cast<char*>(rb) - b) << "step " << step;
        ASSERT_EQ(kInline.count(&a), kFunctions.count(&b)) << "step " << step;
        ASSERT_EQ(block_bytes(a), block_bytes(b)) << "step " << step;
      }
      XAR_FREE(&a);
      XAR_FREE(&b);
    }
  }
}

// A count of 0 or less, and a null array variable, take the functions'
// way: the last element, null, or a count of 0.
TEST(XarrayInline, EdgesTakeTheFunctionsWay) {
  char* null_array = nullptr;
  EXPECT_EQ(kInline.count(&null_array), 0);
  EXPECT_EQ(kInline.append(&null_array, 0, nullptr), nullptr);
  char* a = static_cast<char*>(XAR_ALLOC(3, 2, 4));
  EXPECT_EQ(kInline.append(&a, 0, nullptr), a + 4);  // the last element
  EXPECT_EQ(kInline.extend(&a, 0), nullptr);
  EXPECT_EQ(kInline.count(&a), 3);
  XAR_FREE(&a);
}

// The header and the memory manager's block both saying `units`, as if
// damaged together.
void both_sizes(char* x, uint32_t units) {
  tev::xar::Header* header = header_of(x);
  header->units_and_ext = (header->units_and_ext & ~tev::xar::kUnitMask) | units;
  tev::mem::area_of(header)->user_bytes = static_cast<int32_t>(8 * units);
}

// Damage on the inline path ends where it ends on the function's: the line
// of the operation, then the fatal stop. Arrays of bytes take a way of
// their own on the inline path, so both kinds are damaged.
TEST(XarrayInline, DamageIsStoppedAsByTheFunctions) {
  struct Damage {
    const char* name;
    std::function<void(char*)> spoil;
  };
  const Damage damages[] = {
      {"head mark", [](char* x) { x[-1] = 'h'; }},
      {"element size 0", [](char* x) { header_of(x)->elem_size = 0; }},
      {"block size", [](char* x) { header_of(x)->units_and_ext += 1000; }},
      {"fewer units", [](char* x) { header_of(x)->units_and_ext -= 1; }},
      {"tail mark", [](char* x) { trailer_of(header_of(x))->tail_mark = 0; }},
      {"negative count", [](char* x) { trailer_of(header_of(x))->count = -1; }},
      {"very negative count", [](char* x) { trailer_of(header_of(x))->count = INT32_MIN + 1; }},
      {"count beyond the room", [](char* x) { trailer_of(header_of(x))->count = 1000; }},
      {"not an array", [](char* x) { std::memset(x - 8, 0, 8); }},
      // The room is 8 bytes: a count of 9 is one past it even for bytes.
      {"count one past the room", [](char* x) { trailer_of(header_of(x))->count = 9; }},
      {"one unit, block and header alike", [](char* x) { both_sizes(x, 1); }},
      {"no units, block and header alike", [](char* x) { both_sizes(x, 0); }},
  };
  struct Operation {
    const char* name;
    std::function<void(const Calls&, char**)> run;
    const char* line;
  };
  static const char source[8] = "abcdefg";
  const Operation operations[] = {
      {"append", [](const Calls& c, char** x) { c.append(x, 1, source); }, "XAR_EXTEND:  invalid array"},
      {"extend", [](const Calls& c, char** x) { c.extend(x, 2); }, "XAR_EXTEND:  invalid array"},
      {"count", [](const Calls& c, char** x) { c.count(x); }, "XAR_COUNT:  invalid array"},
  };
  for (int32_t elem_size : {1, 2}) {
    for (const Damage& d : damages) {
      for (const Operation& op : operations) {
        SCOPED_TRACE(testing::Message() << d.name << ", " << op.name << ", element size " << elem_size);
        for (const Calls* calls : {&kInline, &kFunctions}) {
          auto child = tevtest::run_in_child([&] {
            unsetenv("ALLOW_CRASH");
            char* x = static_cast<char*>(XAR_ALLOC(3, elem_size, 4));
            d.spoil(x);
            op.run(*calls, &x);
          });
          EXPECT_TRUE(child.exited);
          EXPECT_EQ(child.exit_code, 2);
          EXPECT_EQ(child.out, std::string(op.line) + "\n" + kFatalLine);
        }
      }
    }
  }
}

}  // namespace
