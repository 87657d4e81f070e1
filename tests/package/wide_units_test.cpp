// The wide unit of the public headers off Windows: 16 bits, where the
// platform's wchar_t has 32; TEV_W("...") gives units of that type, in C
// and C++ alike, that the library's conversions read.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <type_traits>

#include "tev/tev.h"

extern "C" const TevWchar* wide_units_c_literal(void);
extern "C" unsigned wide_units_c_size(void);

namespace {

static_assert(std::is_same_v<TevWchar, char16_t>);
static_assert(sizeof(wchar_t) == 4, "this test is about a platform whose wchar_t is not the host's");
static_assert(std::is_same_v<std::remove_cv_t<std::remove_reference_t<decltype(TEV_W("x")[0])>>, char16_t>);

TEST(WideUnits, SixteenBitsInCAndCpp) {
  EXPECT_EQ(sizeof(TevWchar), 2u);
  EXPECT_EQ(wide_units_c_size(), 2u);
}

TEST(WideUnits, LiteralsAreTheConvertedText) {
  TevWchar converted[16];
  narrow_to_wide_copy(converted, "ex4msg.txt");
  const std::u16string expected(converted);
  EXPECT_EQ(std::u16string(TEV_W("ex4msg.txt")), expected);
  EXPECT_EQ(std::u16string(wide_units_c_literal()), expected);
  EXPECT_EQ(wstrlen(TEV_W("ex4msg.txt")), 10);
}

}  // namespace
