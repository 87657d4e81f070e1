// The formatter in each language and code page. The code page is settled
// once per process and children inherit it, so this program converts
// nothing itself: every case runs in a child of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/child.h"
#include "tev/tev_text.h"

namespace {

// A precision on a wide string counts bytes of the converted text and
// keeps whole characters of its encoding: one byte each in a single-byte
// code page, a lead byte and its trail byte in a double-byte one, a whole
// sequence in UTF-8.
TEST(FormatterLanguages, WideTextPrecisionKeepsWholeCharacters) {
  struct Case {
    int language;
    const char* codepage;  // TEV_CODEPAGE (not read on Windows), or null for the language's own
    const char* format;
    std::u16string text;
    const char* expected;
  };
  const Case cases[] = {
      {0, nullptr, "[%.2ws]", u"h\u00E9llo", "[h\xE9]"},  // CP1252
      {0, nullptr, "[%.1ws]", u"\u00E9llo", "[\xE9]"},
      {0, nullptr, "[%-4.3ws]", u"\u00E9\u00E8\u00EA\u00EB", "[\xE9\xE8\xEA ]"},
      {2, nullptr, "[%.4ws]", u"caf\u00E9!", "[caf\xE9]"},
      {11, nullptr, "[%.1ws]", u"\u00FC", "[\xFC]"},
#ifndef _WIN32
      {4, nullptr, "[%.3ws]", u"\u041F\u0440\u0438\u0432", "[\xCF\xF0\xE8]"},  // CP1251
      {8, nullptr, "[%.3ws]", u"\uAC00\uB098", "[\xB0\xA1]"},                  // CP949
      {8, nullptr, "[%.4ws]", u"\uAC00\uB098", "[\xB0\xA1\xB3\xAA]"},
      {6, nullptr, "[%.4ws]", u"\u00E9\u20AC", "[\xC3\xA9]"},  // UTF-8: 2 and 3 bytes
      {6, nullptr, "[%.5ws]", u"\u00E9\u20AC", "[\xC3\xA9\xE2\x82\xAC]"},
      {0, "UTF-8", "[%.3ws]", u"h\u00E9llo", "[h\xC3\xA9]"},
      {0, "UTF-8", "[%.2ws]", u"h\u00E9llo", "[h]"},
      {0, "CP932", "[%.3ws]", u"\u3042\u3044", "[\x82\xA0]"},
      {0, "CP932", "[%.3ws]", u"\uFF71\uFF72\u3042", "[\xB1\xB2]"},  // half-width kana: one byte
#endif
  };
  for (const Case& c : cases) {
    auto child = tevtest::run_in_child([&] {
      unsetenv("TEV_CODEPAGE");
      if (c.codepage != nullptr) setenv("TEV_CODEPAGE", c.codepage, 1);
      lang_set(c.language);
      const char* r = tev_sprintf(nullptr, c.format, c.text.c_str());
      std::printf("%s", r != nullptr ? r : "(null)");
    });
    EXPECT_EQ(child.out, c.expected) << "language " << c.language << " " << (c.codepage ? c.codepage : "")
                                     << " " << c.format;
  }
}

}  // namespace
