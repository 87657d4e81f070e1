// The formatter. Cases that need no particular language run in this
// process with language 0 set; those that print, or need language 1 or an
// unsettled language, run in a child process.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "support/child.h"
#include "tev/tev_text.h"
#include "text/text_internal.h"

// The cases hand the formatter formats that printf's rules refuse (and
// that the formatter refuses too) on purpose, and its own %ws.
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
#pragma GCC diagnostic ignored "-Wformat-zero-length"

namespace {

class Formatter : public ::testing::Test {
 protected:
  // Runs before every TEST_F in this file, so every in-process Formatter case formats under
  // language 0; tests declared with plain TEST set their language themselves.
  void SetUp() override { lang_set(0); }
};

struct FormatCase {
  // Names the case in every failure message, because the lambdas themselves print nothing useful.
  const char* label;
  // Stored rather than called at once, so that check makes the call and compares its result before
  // any other call to tev_sprintf(nullptr, ...) can overwrite the shared result buffer.
  std::function<char*()> call;
  const char* expected;  // null: the call fails
};

// A null expected value means the call must fail and return null; otherwise the result must be
// non-null and equal the expected text.
void check(const FormatCase& c) {
  char* result = c.call();
  if (c.expected == nullptr) {
    // The ternary keeps a null result from being streamed, so a wrong success is shown with its
    // text and a correct failure prints nothing.
    EXPECT_EQ(result, nullptr) << c.label << " gave \"" << (result ? result : "") << '"';
  } else {
    // ASSERT_NE leaves only check, not the calling test, so EXPECT_STREQ never receives null and
    // the remaining cases in the loop still run.
    ASSERT_NE(result, nullptr) << c.label;
    EXPECT_STREQ(result, c.expected) << c.label;
  }
}

// Values small enough in magnitude print as zero: 1e-31, -1e-31 and 9.9e-31 give 0.000000 or
// 0.000000e+00, while 1e-30 keeps its exponent. -0.0 and NaN also give 0.000000 with no sign.
TEST_F(Formatter, NumbersAsTheExamplesShow) {
  const FormatCase cases[] = {
      {"plain", [] { return tev_sprintf(nullptr, "abc"); }, "abc"},
      {"%5.2f", [] { return tev_sprintf(nullptr, "%5.2f", 3.14159); }, " 3.14"},
      {"%f 1e-31", [] { return tev_sprintf(nullptr, "%f", 1e-31); }, "0.000000"},
      {"%f -1e-31", [] { return tev_sprintf(nullptr, "%f", -1e-31); }, "0.000000"},
      {"%f -0.0", [] { return tev_sprintf(nullptr, "%f", -0.0); }, "0.000000"},
      {"%f NaN", [] { return tev_sprintf(nullptr, "%f", std::nan("")); }, "0.000000"},
      {"%e 9.9e-31", [] { return tev_sprintf(nullptr, "%e", 9.9e-31); }, "0.000000e+00"},
      {"%e 1e-30", [] { return tev_sprintf(nullptr, "%e", 1e-30); }, "1.000000e-30"},
      {"%e", [] { return tev_sprintf(nullptr, "%e", 12345.678); }, "1.234568e+04"},
      {"%14e", [] { return tev_sprintf(nullptr, "%14e", 12345.678); }, "  1.234568e+04"},
      {"%-14e", [] { return tev_sprintf(nullptr, "%-14e|", 12345.678); }, "1.234568e+04  |"},
      {"%e 1e100", [] { return tev_sprintf(nullptr, "%e", 1e100); }, "1.000000e+100"},
      {"%E", [] { return tev_sprintf(nullptr, "%E", 12345.678); }, "1.234568E+04"},
      {"%g small", [] { return tev_sprintf(nullptr, "%g", 1e-5); }, "1e-05"},
      {"%g large", [] { return tev_sprintf(nullptr, "%g", 1e20); }, "1e+20"},
      {"%lf", [] { return tev_sprintf(nullptr, "%lf", 0.5); }, "0.500000"},
      {"%X", [] { return tev_sprintf(nullptr, "%X", 255); }, "FF"},
      {"%lx", [] { return tev_sprintf(nullptr, "%lx", 255L); }, "ff"},
      {"%ld", [] { return tev_sprintf(nullptr, "%ld", -5L); }, "-5"},
      {"%lX", [] { return tev_sprintf(nullptr, "%lX", 255L); }, "FF"},
      {"%x -1", [] { return tev_sprintf(nullptr, "%x", -1); }, "ffffffff"},
      {"%u -1", [] { return tev_sprintf(nullptr, "%u", -1); }, "4294967295"},
      {"%lu", [] { return tev_sprintf(nullptr, "%lu", 7UL); }, "7"},
      {"%o", [] { return tev_sprintf(nullptr, "%o %lo", 8, 9L); }, "10 11"},
      {"%i %li", [] { return tev_sprintf(nullptr, "%i %li", 42, -42L); }, "42 -42"},
      {"%c", [] { return tev_sprintf(nullptr, "[%c]", 'A'); }, "[A]"},
      {"%c 0", [] { return tev_sprintf(nullptr, "a%cb", 0); }, "ab"},
      {"flags", [] { return tev_sprintf(nullptr, "%05d|%+d|%-4d|% d|%#x", 42, 5, 7, 3, 255); }, "00042|+5|7   | 3|0xff"},
      {"%%d", [] { return tev_sprintf(nullptr, "%%d"); }, "%d"},
      {"100%%", [] { return tev_sprintf(nullptr, "100%%"); }, "100%"},
      {"mixed", [] { return tev_sprintf(nullptr, "%s=%d (%.1f)", "n", 3, 2.25); }, "n=3 (2.2)"},
      // Upper-case letters reach sprintf in upper case only where that
      // means the same argument type.
      {"%D", [] { return tev_sprintf(nullptr, "%D", 5); }, "5"},
      {"%S", [] { return tev_sprintf(nullptr, "%S", "abc"); }, "abc"},
      {"%LF", [] { return tev_sprintf(nullptr, "%LF", 1.5); }, "1.500000"},
      {"%LX", [] { return tev_sprintf(nullptr, "%LX", 255L); }, "FF"},
      {"%C", [] { return tev_sprintf(nullptr, "%C", 'q'); }, "q"},
  };
  // Cases run in table order, each checked before the next call reuses the shared buffer.
  for (const FormatCase& c : cases) check(c);
}

// Any length modifier, flag, star, positional argument or letter outside the supported set fails
// the whole call. "fails after text" shows that text already rendered before a bad conversion is
// not returned either.
TEST_F(Formatter, UnrecognisedAndBrokenConversionsFail) {
  const FormatCase cases[] = {
      {"%hd", [] { return tev_sprintf(nullptr, "%hd", 5); }, nullptr},
      {"%p blank", [] { return tev_sprintf(nullptr, "%p x", "a"); }, nullptr},
      {"%n", [] { return tev_sprintf(nullptr, "%n", nullptr); }, nullptr},
      {"%lld", [] { return tev_sprintf(nullptr, "%lld", 5LL); }, nullptr},
      {"%le", [] { return tev_sprintf(nullptr, "%le", 1.0); }, nullptr},
      {"%q", [] { return tev_sprintf(nullptr, "%q", 1); }, nullptr},
      {"%*d", [] { return tev_sprintf(nullptr, "%*d", 5, 1); }, nullptr},
      {"%.*f", [] { return tev_sprintf(nullptr, "%.*f", 2, 1.0); }, nullptr},
      {"%1$d", [] { return tev_sprintf(nullptr, "%1$d", 1); }, nullptr},
      {"%'d", [] { return tev_sprintf(nullptr, "%'d", 1000); }, nullptr},
      {"high bytes in a conversion", [] { return tev_sprintf(nullptr, "%\xA4\xA2" "d", 1); }, nullptr},
      {"ends after %", [] { return tev_sprintf(nullptr, "abc%"); }, nullptr},
      {"ends in flags", [] { return tev_sprintf(nullptr, "abc%-5"); }, nullptr},
      {"ends in precision", [] { return tev_sprintf(nullptr, "abc%5."); }, nullptr},
      {"20-character field", [] { return tev_sprintf(nullptr, "%000000000000000005d", 1); }, nullptr},
      {"19-character field", [] { return tev_sprintf(nullptr, "%00000000000000005d", 1); }, "00001"},
      {"19-character field with ws", [] { return tev_sprintf(nullptr, "%----------------5ws", u"ab"); }, "ab   "},
      {"20-character field with ws", [] { return tev_sprintf(nullptr, "%-----------------5ws", u"ab"); }, nullptr},
      {"width past int", [] { return tev_sprintf(nullptr, "%99999999999d", 1); }, nullptr},
      {"null format", [] { return tev_sprintf(nullptr, nullptr); }, nullptr},
      {"null text", [] { return tev_sprintf(nullptr, "%s", static_cast<const char*>(nullptr)); }, nullptr},
      {"null wide text", [] { return tev_sprintf(nullptr, "%ws", static_cast<const TevWchar*>(nullptr)); }, nullptr},
      {"null path", [] { return tev_sprintf(nullptr, "%pd", static_cast<const char*>(nullptr)); }, nullptr},
      {"fails after text", [] { return tev_sprintf(nullptr, "abc %d %hd", 1, 2); }, nullptr},
  };
  // Each case must return null; a non-null result is reported with its text.
  for (const FormatCase& c : cases) check(c);
}

// %pd and %pf turn '/' and '|' into backslashes, and a width pads the converted path. A path of
// 255 bytes is converted whole, while one of 256 gives an empty field and the call still succeeds.
TEST_F(Formatter, WideTextsAndPaths) {
  // Static so that the capture-less lambdas below can name them; a lambda with [] can use
  // variables of static storage but not ordinary locals.
  static const std::string long_path(255, '/');
  static const std::string too_long_path(256, 'a');
  // Expected result for long_path: each of its 255 slashes becomes one backslash.
  static const std::string backslashes(255, '\\');
  const FormatCase cases[] = {
      {"%ws", [] { return tev_sprintf(nullptr, "%ws", u"abc"); }, "abc"},
      {"%5ws", [] { return tev_sprintf(nullptr, "[%5ws]", u"ab"); }, "[   ab]"},
      {"%.2ws", [] { return tev_sprintf(nullptr, "[%.2ws]", u"abc"); }, "[ab]"},
      {"%ws empty", [] { return tev_sprintf(nullptr, "[%ws]", u""); }, "[]"},
      {"%WS", [] { return tev_sprintf(nullptr, "%WS", u"xy"); }, "xy"},
      {"%pd", [] { return tev_sprintf(nullptr, "%pd", "a/b|c"); }, "a\\b\\c"},
      {"%pf", [] { return tev_sprintf(nullptr, "%pf", "dir/file.txt"); }, "dir\\file.txt"},
      {"%10pd", [] { return tev_sprintf(nullptr, "%10pd", "a/b"); }, "       a\\b"},
      {"%pd 255", [] { return tev_sprintf(nullptr, "%pd", long_path.c_str()); }, backslashes.c_str()},
      {"%pd 256", [] { return tev_sprintf(nullptr, "[%pd]", too_long_path.c_str()); }, "[]"},
      {"directory format", [] { return tev_sprintf(nullptr, "%s%ctext%c%s", "/base", '\\', '\\', "usascii"); },
       "/base\\text\\usascii"},
      {"menus format",
       [] { return tev_sprintf(nullptr, "%s%ctext%c%s%cmenus", "C:\\v", '\\', '\\', "japanese", '\\'); },
       "C:\\v\\text\\japanese\\menus"},
      {"version", [] { return tev_sprintf(nullptr, "%s|%d", "Mk21b", 1999430); }, "Mk21b|1999430"},
  };
  for (const FormatCase& c : cases) check(c);
}

// A byte of 0x80 or above in the format is copied together with the byte after it, and 0x8F with
// the two bytes after it. A '%' in that position is therefore literal: "\xA4%d" reads no argument.
// When the format ends inside such a character, copying stops at the terminator.
TEST_F(Formatter, HighBitBytesAreCopiedWithTheirFollowers) {
  const FormatCase cases[] = {
      {"lead byte then %", [] { return tev_sprintf(nullptr, "\xA4%d"); }, "\xA4%d"},
      {"0x8F takes three", [] { return tev_sprintf(nullptr, "\x8F\xA1%d"); }, "\x8F\xA1%d"},
      {"then a conversion", [] { return tev_sprintf(nullptr, "\xA4\xA2%d", 7); }, "\xA4\xA2" "7"},
      {"ends inside a character", [] { return tev_sprintf(nullptr, "ab\xA4"); }, "ab\xA4"},
      {"ends inside 0x8F", [] { return tev_sprintf(nullptr, "ab\x8F\xA1"); }, "ab\x8F\xA1"},
      {"ends on 0x8F", [] { return tev_sprintf(nullptr, "ab\x8F"); }, "ab\x8F"},
  };
  for (const FormatCase& c : cases) check(c);
}

TEST_F(Formatter, LongOutputGrowsTheBuffers) {
  // A 600-wide field is larger than the initial buffers, so the formatter has to grow them.
  char* r = tev_sprintf(nullptr, "%600d", 1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::string(r), std::string(599, ' ') + "1");
  r = tev_sprintf(nullptr, "%-5000s|", "x");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::string(r), "x" + std::string(4999, ' ') + "|");
  r = tev_sprintf(nullptr, "%.600f", 1.0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::string(r), "1." + std::string(600, '0'));
  const std::string text(100000, 'z');
  r = tev_sprintf(nullptr, "<%s><%s>", text.c_str(), text.c_str());
  ASSERT_NE(r, nullptr);
  // Two 100000-byte texts plus the four angle brackets: 200004 bytes.
  EXPECT_EQ(std::strlen(r), 200004u);
  std::u16string wide(3000, u'w');
  r = tev_sprintf(nullptr, "%ws", wide.c_str());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::string(r), std::string(3000, 'w'));
  // Beyond what an expandable array holds: the call fails.
  EXPECT_EQ(tev_sprintf(nullptr, "%3000000d", 1), nullptr);
  // 2100000 bytes is past the largest expandable array, so this call fails like the 3000000-wide
  // field above.
  const std::string huge(2100000, 'h');
  EXPECT_EQ(tev_sprintf(nullptr, "%s", huge.c_str()), nullptr);
  // And the formatter still works afterwards.
  EXPECT_STREQ(tev_sprintf(nullptr, "%d", 12), "12");
}

// A field width or precision that makes a text longer than any buffer
// holds is refused from the number itself, before anything is rendered: the
// child has one second of processor time, far more than a refusal takes
// and far less than writing a billion blanks. A precision only shortens a
// text: on a text argument it may be as large as it likes.
TEST(FormatterLimits, HugeWidthOrPrecisionIsRefusedFromTheNumber) {
  // Same shape as FormatCase, kept local because these calls run only in the child.
  struct Case {
    const char* label;
    std::function<char*()> call;
    const char* expected;  // null: refused
  };
  // Every width or precision here is refused from the number alone. The last two show that a huge
  // precision on %s or %ws only limits the text and is accepted.
  const Case cases[] = {
      {"%999999999d", [] { return tev_sprintf(nullptr, "%999999999d", 1); }, nullptr},
      {"%.999999999d", [] { return tev_sprintf(nullptr, "%.999999999d", 1); }, nullptr},
      {"%-999999999x", [] { return tev_sprintf(nullptr, "%-999999999x", 1); }, nullptr},
      {"%999999999c", [] { return tev_sprintf(nullptr, "%999999999c", 'c'); }, nullptr},
      {"%999999999.2f", [] { return tev_sprintf(nullptr, "%999999999.2f", 1.0); }, nullptr},
      {"%.999999999f", [] { return tev_sprintf(nullptr, "%.999999999f", 1.0); }, nullptr},
      {"%.999999999e", [] { return tev_sprintf(nullptr, "%.999999999e", 1.0); }, nullptr},
      {"%999999999s", [] { return tev_sprintf(nullptr, "%999999999s", "x"); }, nullptr},
      {"%999999999ws", [] { return tev_sprintf(nullptr, "%999999999ws", u"x"); }, nullptr},
      {"%999999999pd", [] { return tev_sprintf(nullptr, "%999999999pd", "x"); }, nullptr},
      {"after text", [] { return tev_sprintf(nullptr, "ab %d %999999999d", 1, 2); }, nullptr},
      {"the limit itself", [] { return tev_sprintf(nullptr, "%2047984d", 1); }, nullptr},
      {"%.999999999s", [] { return tev_sprintf(nullptr, "[%.999999999s]", "abc"); }, "[abc]"},
      {"%.999999999ws", [] { return tev_sprintf(nullptr, "[%.999999999ws]", u"abc"); }, "[abc]"},
  };
  // Run in a child so that the processor-time limit and any signal it raises affect the child
  // only.
  auto child = tevtest::run_in_child([&] {
    const rlimit one_second = {1, 1};
    // Sets soft and hard limits to one second. Exceeding the soft limit raises SIGXCPU, whose
    // default action ends the process, so a case that renders its huge field kills the child.
    setrlimit(RLIMIT_CPU, &one_second);
    // A plain TEST gets no fixture SetUp, so the child sets language 0 itself.
    lang_set(0);
    for (const Case& c : cases) {
      const char* r = c.call();
      // Results are printed one per line as they arrive, so if the child is killed part-way,
      // child.out shows which cases finished.
      std::printf("%s: %s\n", c.label, r != nullptr ? r : "(null)");
    }
  });
  // The expected output is built from the same table in the same "label: result" form, with
  // "(null)" for refusals.
  std::string expected;
  for (const Case& c : cases)
    expected += std::string(c.label) + ": " + (c.expected ? c.expected : "(null)") + "\n";
  // exited is false when the child ended by a signal, such as SIGXCPU from the one-second limit.
  EXPECT_TRUE(child.exited) << "signal " << child.signal;
  EXPECT_EQ(child.out, expected);
}

// Conversions without flags, width or precision are written without
// sprintf: they give exactly what sprintf gives for them.
TEST_F(Formatter, PlainConversionsAsSprintfWritesThem) {
  // Covers zero, signs, both int limits and the 0x7F/0xFF/0x100 byte boundaries for hex and octal
  // output.
  const int ints[] = {0, 1, -1, 7, 10, -10, 123456789, INT32_MAX, INT32_MIN, 0x7F, 0xFF, 0x100};
  // Includes the upper-case and L forms the formatter takes as synonyms: %D, %U, %O and %LX.
  const char* formats[] = {"%d",  "%i",  "%u",  "%x",  "%X", "%o", "%ld", "%li",
                           "%lu", "%lx", "%LX", "%lo", "%D", "%U", "%O"};
  for (const char* format : formats) {
    for (int v : ints) {
      char expected[64];
      std::string theirs = format;
      // Builds the reference format for snprintf by lower-casing every letter except 'X'. For
      // example, "%LX" becomes "%lX" and "%D" becomes "%d", so the upper-case letters that mean
      // the same argument type are compared with their printf forms.
      for (char& c : theirs) c = c == 'X' || c == '%' ? c : static_cast<char>(std::tolower(c));
      // The angle brackets expose stray padding or missing output at either end.
      std::snprintf(expected, sizeof expected, ("<" + theirs + ">").c_str(), v);
      const char* r = tev_sprintf(nullptr, ("<" + std::string(format) + ">").c_str(), v);
      ASSERT_NE(r, nullptr) << format << " " << v;
      EXPECT_STREQ(r, expected) << format << " " << v;
    }
  }
  // The int is narrowed to char both by the formatter and in the expected text, so 0x141 must come
  // out as the byte 0x41.
  for (int c : {1, int{'a'}, 0x7F, 0x80, 0xFF, 0x141}) {
    const char* r = tev_sprintf(nullptr, "[%c]", c);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::string(r), std::string("[") + static_cast<char>(c) + "]") << c;
  }
  // An empty %s and a 40-byte one, each written without width or precision.
  EXPECT_STREQ(tev_sprintf(nullptr, "[%s][%s]", "", std::string(40, 's').c_str()),
               ("[][" + std::string(40, 's') + "]").c_str());
}

// Each call writes over the text of the one before: a shorter text leaves
// nothing of a longer one behind, in the text or in the buffer's room.
TEST_F(Formatter, ShorterTextAfterALongerOne) {
  const std::string long_text(900, 'L');
  // Leaves a long text of over 900 bytes in the shared result buffer for the shorter calls to
  // overwrite.
  char* r = tev_sprintf(nullptr, "%s|%-40d|%e", long_text.c_str(), 5, 2.5);
  ASSERT_NE(r, nullptr);
  const size_t long_length = std::strlen(r);
  // Formats that need no argument simply ignore the extra 3.
  for (const char* format : {"%d", "ab", "%5.1f", ""}) {
    r = tev_sprintf(nullptr, format, 3);
    ASSERT_NE(r, nullptr) << format;
    const size_t length = std::strlen(r);
    // Every byte from the new terminator up to the old length must be zero, so a shorter result
    // clears the buffer's room rather than just ending early.
    for (size_t i = length; i < long_length; ++i) ASSERT_EQ(r[i], '\0') << format << " byte " << i;
  }
}

// 500 bytes is the longest format accepted. The 501-byte format prints a message on stdout, so it
// runs in a child where that output is captured.
TEST_F(Formatter, FormatLengthLimit) {
  std::string at_limit(500, 'a');
  char* r = tev_sprintf(nullptr, at_limit.c_str());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::string(r), at_limit);
  auto child = tevtest::run_in_child([] {
    lang_set(0);
    std::string over(501, 'a');
    std::printf("%s", tev_sprintf(nullptr, over.c_str()) == nullptr ? "null" : "text");
  });
  // The message comes first, then the child's own "null" for the failed call.
  EXPECT_EQ(child.out, "tev_sprintf   format too long \nnull");
}

// With no destination, every call returns the same shared buffer, so the second call's text
// replaces the first one's.
TEST_F(Formatter, SharedResultBufferAndDestination) {
  char* first = tev_sprintf(nullptr, "abc");
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "abc");
  char* second = tev_sprintf(nullptr, "xy");
  EXPECT_EQ(second, first);
  EXPECT_STREQ(first, "xy");

  char dest[32];
  // With a destination, the result is that destination pointer.
  EXPECT_EQ(tev_sprintf(dest, "%d-%s", 4, "four"), dest);
  EXPECT_STREQ(dest, "4-four");
  // A failed call leaves the destination alone.
  std::memset(dest, 'Q', sizeof dest);
  EXPECT_EQ(tev_sprintf(dest, "ab%hd", 1), nullptr);
  EXPECT_EQ(std::string(dest, sizeof dest), std::string(sizeof dest, 'Q'));
}

// The formatter copies an earlier result before reading it as a format, but refuses it as a %s or
// %pd argument, or as the destination.
TEST_F(Formatter, EarlierResultsAsFormatOrArgument) {
  // An earlier result used as the format is read from a copy.
  char* format = tev_sprintf(nullptr, "%%d-%s", "tail");
  ASSERT_STREQ(format, "%d-tail");
  char* r = tev_sprintf(nullptr, format, 7);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r, "7-tail");
  // As a text argument it would be overwritten while being read: refused.
  char* earlier = tev_sprintf(nullptr, "abc");
  // The refusal returns null rather than reading text that is being overwritten.
  EXPECT_EQ(tev_sprintf(nullptr, "%s", earlier), nullptr);
  earlier = tev_sprintf(nullptr, "a/b");
  EXPECT_EQ(tev_sprintf(nullptr, "%pd", earlier), nullptr);
  // As the destination too.
  earlier = tev_sprintf(nullptr, "0123456789");
  // The earlier result used as the destination is refused as well.
  EXPECT_EQ(tev_sprintf(earlier, "xy"), nullptr);
}

TEST_F(Formatter, WideResult) {
  TevWchar dest[32];
  // The return value counts wide units written: "Mk21b|1999430" is 5 + 1 + 7 = 13.
  EXPECT_EQ(tev_swprintf(dest, "%s|%d", "Mk21b", 1999430), 13);
  EXPECT_EQ(std::u16string(dest), u"Mk21b|1999430");
  // Failure: 0, and the destination is untouched.
  for (TevWchar& u : dest) u = 0x5555;
  // A failing format returns 0 and, as the next loop checks, writes no unit.
  EXPECT_EQ(tev_swprintf(dest, "%hd", 1), 0);
  for (TevWchar u : dest) ASSERT_EQ(u, 0x5555);
  // With no destination the call returns 0.
  EXPECT_EQ(tev_swprintf(nullptr, "abc"), 0);
}

// Each call runs in a child so that its stdout can be captured. The return value is the number of
// bytes printed, as 36 for the 35-character message plus its newline. An argument text such as
// "100%" is printed as it stands.
TEST(FormatterOutput, PrintsVerbatim) {
  struct Case {
    std::function<int()> call;
    const char* out;
    int result;
  };
  const Case cases[] = {
      {[] { return tev_printf("%s", "100%"); }, "100%", 4},
      {[] { return tev_printf("function VornStart is not supported\n"); }, "function VornStart is not supported\n", 36},
      {[] { return tev_printf("%d%%", 50); }, "50%", 3},
      {[] { return tev_printf("%hd", 5); }, "", 0},
      {[] { return tev_printf(""); }, "", 0},
  };
  for (const Case& c : cases) {
    auto child = tevtest::run_in_child([&] {
      lang_set(0);
      int r = c.call();
      // The "|" and return value follow whatever the call printed, so the expected text is out +
      // "|" + result.
      std::printf("|%d", r);
    });
    EXPECT_EQ(child.out, std::string(c.out) + "|" + std::to_string(c.result));
  }
}

// Language 1: wide texts are written in EUC-JP, and a precision counts
// bytes but keeps whole characters.
TEST(FormatterLanguage1, WideTextPrecisionKeepsWholeCharacters) {
  struct Case {
    const char* format;
    const char* expected;
  };
  // U+3042 and U+3044 are two bytes each in EUC-JP. A precision of 3 or 2 keeps the first
  // character only, 1 or 0 keeps none, and a width pads the kept bytes: %5.3ws gives three spaces
  // and two bytes.
  const Case cases[] = {
      {"[%ws]", "[\xA4\xA2\xA4\xA4]"},  {"[%.3ws]", "[\xA4\xA2]"}, {"[%.4ws]", "[\xA4\xA2\xA4\xA4]"},
      {"[%.2ws]", "[\xA4\xA2]"},        {"[%.1ws]", "[]"},          {"[%.0ws]", "[]"},
      {"[%5.3ws]", "[   \xA4\xA2]"},    {"[%-6.3ws]", "[\xA4\xA2    ]"},
  };
  for (const Case& c : cases) {
    auto child = tevtest::run_in_child([&] {
      lang_set(1);
      char* r = tev_sprintf(nullptr, c.format, u"\u3042\u3044");
      std::printf("%s", r != nullptr ? r : "(null)");
    });
    EXPECT_EQ(child.out, c.expected) << c.format;
  }
  // In language 1, tev_swprintf reads narrow text as EUC-JP: A4 A2 becomes U+3042, then '!' is
  // 0x21, for a count of 2.
  auto child = tevtest::run_in_child([] {
    lang_set(1);
    TevWchar dest[8];
    int n = tev_swprintf(dest, "%s!", "\xA4\xA2");
    std::printf("%d %04X %04X", n, static_cast<unsigned>(dest[0]), static_cast<unsigned>(dest[1]));
  });
  EXPECT_EQ(child.out, "2 3042 0021");
}

// Infinity keeps the case of its conversion's letter.
TEST_F(Formatter, InfinityInTheCaseOfTheLetter) {
  struct Case {
    const char* format;
    double value;
    const char* expected;
  };
  // HUGE_VAL is positive infinity on IEEE platforms; the cases negate it for -INF.
  const double inf = HUGE_VAL;
  // Upper case changes only the letters of infinity: %F on 1.5 still gives plain digits.
  const Case cases[] = {
      {"%f", inf, "inf"},     {"%F", inf, "INF"},         {"%lF", inf, "INF"},  {"%LF", -inf, "-INF"},
      {"%5F", inf, "  INF"},  {"%-5F|", inf, "INF  |"},   {"%e", inf, "inf"},   {"%E", inf, "INF"},
      {"%G", -inf, "-INF"},   {"%F", 1.5, "1.500000"},    {"%.2F", 2.0, "2.00"},
  };
  for (const Case& c : cases) {
    const char* r = tev_sprintf(nullptr, c.format, c.value);
    ASSERT_NE(r, nullptr) << c.format;
    EXPECT_STREQ(r, c.expected) << c.format;
  }
}

// A text as sprintf might render it, the conversion that produced it, and what the step under test
// leaves.
struct RuleCase {
  const char* text;
  const char* field;
  const char* expected;
};

// Some runtimes write three exponent digits; the rule brings them to two.
TEST(FormatterSteps, ExponentRule) {
  // A three-digit exponent with a leading zero drops that zero, and a space keeps the field's
  // width: " 1.234568e+004" under %14e becomes "  1.234568e+04". A left-justified field gains a
  // trailing space instead. e+100, a single-digit e+0, and texts with no exponent are left as they
  // are.
  const RuleCase cases[] = {
      {"1.234568e+004", "%e", "1.234568e+04"},
      {" 1.234568e+004", "%14e", "  1.234568e+04"},
      {"1.234568e+004 ", "%-14e", "1.234568e+04  "},
      {"1.234568E+004", "%E", "1.234568E+04"},
      {"  1.000000e+004", "%+15e", "   1.000000e+04"},
      {"1.2e-005", "%.1e", "1.2e-05"},
      {"1.000000e+100", "%e", "1.000000e+100"},
      {"1.234568e+04", "%e", "1.234568e+04"},
      {"1.0e+01", "%e", "1.0e+01"},
      {"1e+0", "%e", "1e+0"},
      {"e", "%e", "e"},
      {"inf", "%e", "inf"},
      {"1.5", "%e", "1.5"},
  };
  for (const RuleCase& c : cases) {
    char text[64];
    // The rule rewrites the text in place, so each case gets its own 64-byte copy.
    std::strcpy(text, c.text);
    tevtext::apply_exponent_rule(text, c.field);
    EXPECT_STREQ(text, c.expected) << c.text << " " << c.field;
  }
}

// In language 1, whose converted texts are EUC-JP.
TEST(FormatterSteps, PrecisionCut) {
  // The precision cut reads character boundaries by the current language, which this plain TEST
  // sets to 1 in its own process.
  lang_set(1);
  // The precision counts bytes and never splits a character. %.3s of two 2-byte characters keeps 2
  // bytes, a 0x8F sequence is kept whole at 3 and dropped at 2, a lone lead byte at the end is
  // dropped, "%.s" cuts everything, and a precision past int leaves the text whole.
  const RuleCase cases[] = {
      {"\xA4\xA2\xA4\xA4", "%.3s", "\xA4\xA2"},
      {"\xA4\xA2\xA4\xA4", "%.4s", "\xA4\xA2\xA4\xA4"},
      {"\xA4\xA2", "%.1s", ""},
      {"abc", "%.5s", "abc"},
      {"abc", "%5s", "abc"},
      {"abc", "%.s", ""},
      {"a\xA4\xA2", "%.2s", "a"},
      {"\x8F\xA1\xA1x", "%.3s", "\x8F\xA1\xA1"},
      {"\x8F\xA1\xA1x", "%.2s", ""},
      {"a\xA4", "%.1s", "a"},
      {"abc", "%.99999999999999s", "abc"},
  };
  for (const RuleCase& c : cases) {
    char text[64];
    std::strcpy(text, c.text);
    tevtext::apply_precision_cut(text, c.field);
    EXPECT_STREQ(text, c.expected) << c.field;
  }
}

}  // namespace
