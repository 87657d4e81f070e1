// The platform layer's conversion services when C++ allocations fail: the
// library's C functions are called from plug-ins and the host, so nothing
// may be thrown out of them. This program replaces operator new with one
// that fails while g_fail is set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <new>
#include <string>

#include "platform/platform.h"
#include "tev/tev_text.h"

namespace {
bool g_fail = false;

// Runs f with every operator new failing.
template <typename F>
auto without_new(F f) {
  g_fail = true;
  auto result = f();
  g_fail = false;
  return result;
}
}  // namespace

void* operator new(std::size_t size) {
  void* p = g_fail ? nullptr : std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return g_fail ? nullptr : std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

// A code page opened for the first time while no memory is left: the
// conversion fails as for an unknown code page, and works once memory is
// back.
TEST(PlatformWithoutMemory, FirstUseOfACodePageFailsCleanlyThenWorks) {
  const char text[] = "abc";
  TevWchar out[4] = {};
  int units = 0;
  EXPECT_NO_THROW(units = without_new([&] { return plat_mb_to_wide(1253, 0, text, 3, out, 4); }));
  EXPECT_EQ(units, 0);
  EXPECT_EQ(plat_last_error(), static_cast<unsigned long>(PLAT_ERROR_INVALID_PARAMETER));
  EXPECT_EQ(plat_mb_to_wide(1253, 0, text, 3, out, 4), 3);
  EXPECT_EQ(out[0], u'a');
}

// Single units take the double-byte page's cache of narrow forms, made on
// first use; without memory for it each unit is converted on its own, with
// the same result.
TEST(PlatformWithoutMemory, NarrowFormsWithoutTheirCacheAreTheSame) {
  TevWchar unit = 0;
  ASSERT_EQ(plat_mb_to_wide(932, 0, "A", 1, &unit, 1), 1);  // opens the page, not the cache
  for (TevWchar u : {TevWchar(u'A'), TevWchar(0x3042), TevWchar(0x9AD9), TevWchar(0xFFFF)}) {
    char without[4] = {};
    int n = 0;
    EXPECT_NO_THROW(n = without_new([&] { return plat_wide_to_mb(932, 0, &u, 1, without, 4); }));
    char with[4] = {};
    ASSERT_EQ(n, plat_wide_to_mb(932, 0, &u, 1, with, 4)) << std::hex << static_cast<unsigned>(u);
    EXPECT_EQ(std::string(without, n), std::string(with, n)) << std::hex << static_cast<unsigned>(u);
  }
}

TEST(PlatformWithoutMemory, NamesPathsAndEnvironmentThrowNothing) {
  EXPECT_NO_THROW(without_new([] { return plat_codepage_from_name("ISO-8859-7"); }));
  EXPECT_NO_THROW(without_new([] { return plat_codepage_name(1257); }));
  EXPECT_NO_THROW(without_new([] { return plat_is_directory("."); }));
  EXPECT_EQ(without_new([] { return plat_is_directory("."); }), 1);
  EXPECT_NO_THROW(without_new([] { return plat_put_env_copy("TEV_NO_MEMORY_TEST=1"); }));
  EXPECT_STREQ(std::getenv("TEV_NO_MEMORY_TEST"), "1");
}

// A text converted while its code page cannot be opened leaves nothing
// behind: once memory is back the same text converts right (no table of
// the code page keeps what the failed opening gave).
TEST(PlatformWithoutMemory, ATextConvertedWhileItsCodePageCannotOpenLeavesNothingWrong) {
  const char a_kanji[] = "\xA4\xA2\xB4\xC1" "a";  // EUC-JP: U+3042 U+6F22, then a
  TevWchar wide[8] = {};
  EXPECT_NO_THROW(without_new([&] {
    lang_set(1);  // japanese
    return euc_str_to_unicode_str(wide, a_kanji);
  }));
  std::fill(std::begin(wide), std::end(wide), 0);
  ASSERT_NE(euc_str_to_unicode_str(wide, a_kanji), nullptr);
  EXPECT_EQ(wide[0], 0x3042);
  EXPECT_EQ(wide[1], 0x6F22);
  EXPECT_EQ(wide[2], u'a');
  EXPECT_EQ(wide[3], 0);
}
