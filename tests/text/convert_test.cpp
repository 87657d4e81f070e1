// Wide and multibyte conversion in every language class. The language and
// the code page are settled once per process, so every conversion runs in
// a child process; the child prints what it got and the test compares.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "memory/injected_heap.h"
#include "platform/platform.h"
#include "support/child.h"
#include "tev/tev_text.h"
#include "text/text_internal.h"

namespace {

std::string hex_units(const TevWchar* s, size_t n) {
  std::string out;
  char item[8];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(item, sizeof item, "%s%04X", i ? " " : "", static_cast<unsigned>(s[i]));
    out += item;
  }
  return out;
}

std::string hex_bytes(const char* s, size_t n) {
  std::string out;
  char item[8];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(item, sizeof item, "%s%02X", i ? " " : "", static_cast<unsigned char>(s[i]));
    out += item;
  }
  return out;
}

// The units of a wide text, up to its terminator.
std::string hex_units(const TevWchar* s) { return hex_units(s, static_cast<size_t>(wstrlen(s))); }
std::string hex_bytes(const char* s) { return hex_bytes(s, std::strlen(s)); }

void print(const std::string& s) { std::fputs(s.c_str(), stdout); }

// Runs body in a child settled on language (and TEV_CODEPAGE, when given);
// returns what the child printed.
std::string in_language(int language, const char* codepage, const std::function<void()>& body) {
  auto child = tevtest::run_in_child([&] {
    unsetenv("TEV_CODEPAGE");
    if (codepage != nullptr) setenv("TEV_CODEPAGE", codepage, 1);
    lang_set(language);
    body();
  });
  EXPECT_TRUE(child.exited && child.exit_code == 0) << "signal " << child.signal << ": " << child.out;
  return child.out;
}

// strtows into a buffer of exactly one unit per byte plus one.
std::string to_wide(const char* narrow) {
  std::vector<TevWchar> dst(std::strlen(narrow) + 1, 0xAAAA);
  strtows(dst.data(), narrow);
  return hex_units(dst.data());
}

// wstostr into a buffer of exactly three bytes per unit plus one.
std::string to_narrow(std::u16string wide) {
  std::vector<char> dst(3 * wide.size() + 1, '\x55');
  wstostr(dst.data(), wide.c_str());
  return hex_bytes(dst.data());
}

TEST(Conversion, EmptyTextInEveryLanguage) {
  for (int language = 0; language < 12; ++language) {
    std::string out = in_language(language, nullptr, [] {
      TevWchar wide[1] = {0xAAAA};
      char narrow[1] = {'\x55'};
      strtows(wide, "");
      const TevWchar empty[1] = {0};
      wstostr(narrow, empty);
      std::printf("%04X %02X", static_cast<unsigned>(wide[0]), static_cast<unsigned char>(narrow[0]));
    });
    EXPECT_EQ(out, "0000 00") << "language " << language;
  }
}

struct RoundTrip {
  int language;
  const char* codepage;  // TEV_CODEPAGE, or null for the language's own
  const char* narrow;
  const char* units;
};

TEST(Conversion, BothWaysInEachLanguageClass) {
  const RoundTrip cases[] = {
      {0, nullptr, "\x41\xE9", "0041 00E9"},          // CP1252, one character at a time
      {2, nullptr, "caf\xE9 \x80", "0063 0061 0066 00E9 0020 20AC"},
      {11, nullptr, "\xFC", "00FC"},
      {4, nullptr, "\xC0\xFF", "0410 044F"},           // CP1251
      {0, "CP932", "\x82\xA0\x41", "3042 0041"},       // single-byte language, double-byte code page
      {0, "932", "\xB1\x82\xA0", "FF71 3042"},
      {1, nullptr, "\xA4\xA2\x8E\xB1\x41", "3042 FF71 0041"},  // EUC-JP
      {1, nullptr, "\xB0\xA1\xA1\xA1", "4E9C 3000"},
      {8, nullptr, "\xB0\xA1\x41", "AC00 0041"},       // CP949, whole string
      {9, nullptr, "\xA4\x40", "4E00"},                // CP950
      {10, nullptr, "\xD6\xD0", "4E2D"},               // CP936
      {6, nullptr, "\xC3\xA9\xE2\x82\xAC", "00E9 20AC"},  // custom multibyte locale: UTF-8
      {6, nullptr, "\xF0\x9F\x98\x80", "D83D DE00"},
      // A single-byte language in a multibyte code page: the whole string.
      {0, "UTF-8", "caf\xC3\xA9", "0063 0061 0066 00E9"},
      {2, "65001", "\xE2\x82\xAC\x41", "20AC 0041"},
      {11, "UTF-8", "\xF0\x9F\x98\x80", "D83D DE00"},
      {0, "GB18030", "\xD6\xD0\x41", "4E2D 0041"},
  };
  for (const RoundTrip& c : cases) {
    std::string out = in_language(c.language, c.codepage, [&] {
      std::string units = to_wide(c.narrow);
      std::vector<TevWchar> wide(std::strlen(c.narrow) + 1);
      strtows(wide.data(), c.narrow);
      print(units + "|" + to_narrow(std::u16string(wide.data())));
    });
    EXPECT_EQ(out, std::string(c.units) + "|" + hex_bytes(c.narrow)) << "language " << c.language;
  }
}

struct OneWay {
  int language;
  const char* codepage;
  const char* narrow;   // to strtows, or null
  std::u16string wide;  // to wstostr when narrow is null
  const char* expected;  // what the child prints: the result and any message
};

TEST(Conversion, EdgeCases) {
  const OneWay cases[] = {
      // A byte 0xFF ends an EUC-JP text.
      {1, nullptr, "\x41\xFF\x42", u"", "0041"},
      {1, nullptr, "\xFF", u"", ""},
      // A first byte of a pair at the end: the pair fails, a zero unit
      // takes its place, and nothing after the terminator is read.
      {1, nullptr, "\x41\xA4", u"", "0041"},
      {1, nullptr, "\x41\x8E", u"", "0041"},
      // A three-byte sequence from 0x8F is one character that does not
      // convert: its zero unit ends the text (EucJpReading shows the rest).
      {1, nullptr, "\x8F\xA1\xA1", u"", ""},
      // A lead byte at the end of a single-byte language's text converts
      // alone and never takes the terminator as its trail byte.
      {0, "CP932", "\x41\x82", u"", "0041 FFFD"},
      // A double-byte code page converts the whole string, also in a
      // single-byte language: a lead byte with an invalid trail byte is
      // one U+FFFD, and the text goes on.
      {0, "CP932", "\x41\x81\x20\x42", u"", "0041 FFFD 0020 0042"},
      {0, nullptr, "\x81", u"", "FFFD"},  // a byte CP1252 does not define
      // Units the code page cannot represent become its default character.
      {0, nullptr, nullptr, u"\u3042A", "3F 41"},
      // EUC-JP has no character for these: a line and a space each, never
      // the code page's default character.
      {1, nullptr, nullptr, u"\u00E9\u3000", "unicode_str_to_euc_str:Error - 1113\n20 A1 A1"},
      {1, nullptr, nullptr, u"a\u20AC", "unicode_str_to_euc_str:Error - 1113\n61 20"},
      {1, nullptr, nullptr, u"?", "3F"},
      {8, nullptr, nullptr, u"\u0E01", "3F"},
      {1, nullptr, nullptr, u"\uFF71\uFF9F", "8E B1 8E DF"},
      {0, nullptr, nullptr, u"\xD83D", "3F"},  // a lone surrogate
  };
  for (const OneWay& c : cases) {
    std::string out = in_language(c.language, c.codepage, [&] {
      print(c.narrow != nullptr ? to_wide(c.narrow) : to_narrow(c.wide));
    });
    // Messages come first on stdout; the result follows.
    EXPECT_EQ(out, c.expected) << "language " << c.language;
  }
}

TEST(Conversion, DestinationOfThreeBytesPerUnitIsNeverOverrun) {
  // GB18030 needs four bytes for U+0080: more than callers provide.
  struct Case {
    int language;
    const char* expected;
  };
  const Case cases[] = {
      {6, "wstostr:ERROR_INSUFFICIENT_BUFFER\n|55 55 55"},  // whole string: fails, stays in its buffer
      // A single-byte language in a multibyte code page converts the whole string too.
      {0, "wstostr:ERROR_INSUFFICIENT_BUFFER\n|55 55 55"},
      // EUC-JP path: four bytes are no EUC-JP, so the character fails.
      {1, "unicode_str_to_euc_str:Error - 1113\n20|55 55 55"},
  };
  for (const Case& c : cases) {
    std::string out = in_language(c.language, "GB18030", [] {
      const TevWchar wide[] = {0x0080, 0};
      std::vector<char> dst(4 + 3, '\x55');  // 3n + 1 bytes, then three guard bytes
      wstostr(dst.data(), wide);
      print(hex_bytes(dst.data()) + "|" + hex_bytes(dst.data() + 4, 3));
    });
    EXPECT_EQ(out, c.expected) << "language " << c.language;
  }
}

TEST(Conversion, NullArguments) {
  std::string out = in_language(0, nullptr, [] {
    TevWchar wide[4];
    char narrow[4];
    const TevWchar w[] = {'a', 0};
    const bool null_results[] = {strtows(nullptr, "a") == nullptr, strtows(wide, nullptr) == nullptr,
                                 wstostr(nullptr, w) == nullptr, wstostr(narrow, nullptr) == nullptr,
                                 narrow_to_wide_copy(nullptr, "a") == nullptr};
    std::printf("|");
    for (bool r : null_results) std::printf("%d", r);
  });
  EXPECT_EQ(out,
            "STRTOWS :  Illegal NULL pointer !!!STRTOWS :  Illegal NULL pointer !!!"
            "WSTOSTR :  Illegal NULL pointer !!!WSTOSTR :  Illegal NULL pointer !!!|11111");
}

TEST(Conversion, NarrowToWideCopy) {
  std::string out = in_language(0, nullptr, [] {
    TevWchar wide[16];
    TevWchar* r = narrow_to_wide_copy(wide, "ex4msg.txt");
    print((r == wide ? "same " : "other ") + hex_units(wide));
  });
  EXPECT_EQ(out, "same 0065 0078 0034 006D 0073 0067 002E 0074 0078 0074");
}

TEST(Conversion, OneCharacter) {
  std::string out = in_language(0, "CP932", [] {
    TevWchar unit = 0;
    int a = tev_mbtowc(&unit, "\x82\xA0");
    std::printf("%d %04X ", a, static_cast<unsigned>(unit));
    int b = tev_mbtowc(&unit, "A");
    std::printf("%d %04X ", b, static_cast<unsigned>(unit));
    char bytes[4];
    int c = tev_wctomb(bytes, 0x3042);
    std::printf("%d %s ", c, hex_bytes(bytes, 2).c_str());
    int d = tev_wctomb(bytes, 0x00E9);  // not in CP932: the default character
    std::printf("%d %s", d, hex_bytes(bytes, 1).c_str());
  });
  EXPECT_EQ(out, "2 3042 1 0041 2 82 A0 1 3F");
}

TEST(Conversion, EveryJisCharacterRoundTripsThroughEucJp) {
  // Rows 1 to 84 of JIS X 0208, except row 13, whose characters the code
  // page writes back under their other codes.
  std::string out = in_language(1, nullptr, [] {
    int converted = 0, mismatches = 0;
    for (int j1 = 0x21; j1 <= 0x74; ++j1) {
      if (j1 == 0x2D) continue;
      for (int j2 = 0x21; j2 <= 0x7E; ++j2) {
        char euc[3] = {static_cast<char>(j1 | 0x80), static_cast<char>(j2 | 0x80), 0};
        TevWchar wide[3] = {0xAAAA, 0xAAAA, 0xAAAA};
        euc_str_to_unicode_str(wide, euc);
        if (wide[0] == 0 || wide[0] == 0xFFFD) continue;  // unassigned
        ++converted;
        char back[7];
        unicode_str_to_euc_str(back, wide);
        if (std::strcmp(back, euc) != 0 && ++mismatches <= 3)
          std::printf("%02X%02X->%04X->%s\n", j1, j2, static_cast<unsigned>(wide[0]), hex_bytes(back).c_str());
      }
    }
    std::printf("%d %d", converted > 6800, mismatches);
  });
  EXPECT_EQ(out, "1 0");
}

// Every unit written as EUC-JP leaves valid EUC-JP (ASCII, a pair of bytes
// from 0xA1 to 0xFE, or 0x8E and a half-width katakana byte) and reads back
// in place, between its neighbours: as the code page itself gives it back
// from its Shift_JIS form, or as one space with a message where that form
// has no EUC-JP equivalent. No other message is printed.
TEST(Conversion, WholeBmpThroughEucJp) {
  std::string out = in_language(1, nullptr, [] {
    auto is_euc = [](const unsigned char* p) {
      while (*p != 0) {
        if (*p < 0x80) {
          p += 1;
        } else if (*p == 0x8E && p[1] >= 0xA1 && p[1] <= 0xDF) {
          p += 2;
        } else if (*p >= 0xA1 && *p <= 0xFE && p[1] >= 0xA1 && p[1] <= 0xFE) {
          p += 2;
        } else {
          return false;
        }
      }
      return true;
    };
    // What the code page gives back for u through its Shift_JIS form, and
    // whether that form has an EUC-JP equivalent.
    auto through_code_page = [](TevWchar u, bool* expressible) {
      unsigned char sjis[4] = {};
      int n = plat_wide_to_mb(932, 0, &u, 1, reinterpret_cast<char*>(sjis), 4);
      // The default character "?" stands for a unit the code page lacks.
      const bool defaulted = n == 1 && sjis[0] == '?' && u != '?';
      *expressible = n == 1 ? !defaulted && (sjis[0] < 0x80 || (sjis[0] >= 0xA1 && sjis[0] <= 0xDF)) : n == 2;
      if (n == 2) {
        unsigned char j1 = sjis[0], j2 = sjis[1];
        sjis_to_jis(&j1, &j2);
        *expressible = j1 >= 0x21 && j1 <= 0x7E && j2 >= 0x21 && j2 <= 0x7E;
      }
      TevWchar back = 0;
      plat_mb_to_wide(932, PLAT_MB_PRECOMPOSED, reinterpret_cast<char*>(sjis), n, &back, 1);
      return back;
    };
    int not_euc = 0, misplaced = 0, failed = 0, converted = 0;
    for (unsigned u = 1; u <= 0xFFFF; ++u) {
      const TevWchar text[] = {'<', static_cast<TevWchar>(u), '>', 0};
      char narrow[3 * 3 + 1];
      wstostr(narrow, text);
      const auto* bytes = reinterpret_cast<const unsigned char*>(narrow);
      if (!is_euc(bytes) && ++not_euc <= 3)
        std::printf("U+%04X -> %s is no EUC-JP\n", u, hex_bytes(narrow).c_str());
      TevWchar back[3 * 3 + 1];
      strtows(back, narrow);
      bool expressible = false;
      const TevWchar expected = through_code_page(static_cast<TevWchar>(u), &expressible);
      (expressible ? converted : failed) += 1;
      const std::u16string want = {u'<', expressible ? expected : u' ', u'>'};
      if (std::u16string(back) != want && ++misplaced <= 3)
        std::printf("U+%04X -> %s -> %s\n", u, hex_bytes(narrow).c_str(), hex_units(back).c_str());
    }
    std::printf("|%d %d %d %d", not_euc, misplaced, converted > 7000, failed);
  });
  const size_t bar = out.rfind('|');
  ASSERT_NE(bar, std::string::npos) << out.substr(0, 2000);
  int not_euc = -1, misplaced = -1, many = -1, failed = -1;
  std::sscanf(out.c_str() + bar, "|%d %d %d %d", &not_euc, &misplaced, &many, &failed);
  EXPECT_EQ(not_euc, 0) << out.substr(0, 2000);
  EXPECT_EQ(misplaced, 0) << out.substr(0, 2000);
  EXPECT_EQ(many, 1);
  // One message for each character that failed, and no other output.
  std::string messages;
  for (int i = 0; i < failed; ++i) messages += "unicode_str_to_euc_str:Error - 1113\n";
  EXPECT_EQ(out.substr(0, bar), messages.substr(0, std::min<size_t>(messages.size(), bar + 1)));
}

// Characters of the Shift_JIS code page that JIS X 0208 lacks fail, one
// space in their place, and the text after them is kept.
TEST(Conversion, ShiftJisExtensionsFailInEucJp) {
  struct Case {
    std::u16string wide;
    int failures;
    const char* expected;
  };
  const Case cases[] = {
      {u"\u9AD9\u6A4B", 1, "20 B6 B6"},  // the first of two kanji is an extension
      {u"A\uFA11B", 1, "41 20 42"},      // between two letters
      {u"\u2170\u3042", 1, "20 A4 A2"},  // a small roman numeral
      {u"\u9AD9\uFA11", 2, "20 20"},     // two in a row
      {u"\u2460", 0, "AD A1"},           // row 13 stays as EUC-JP writes it
  };
  for (const Case& c : cases) {
    std::string out = in_language(1, nullptr, [&] { print(to_narrow(c.wide)); });
    std::string messages;
    for (int i = 0; i < c.failures; ++i) messages += "unicode_str_to_euc_str:Error - 1113\n";
    EXPECT_EQ(out, messages + c.expected);
  }
}

// The units that strtows writes, terminators included, up to the last one
// it wrote.
std::string all_units(const char* narrow) {
  std::vector<TevWchar> dst(std::strlen(narrow) + 1, 0xAAAA);
  strtows(dst.data(), narrow);
  size_t n = dst.size();
  while (n > 0 && dst[n - 1] == 0xAAAA) --n;
  return hex_units(dst.data(), n);
}

// A three-byte sequence from 0x8F (a JIS X 0212 character) is taken whole
// as one character that does not convert: a zero unit in its place, and the
// characters after it read as they are.
TEST(Conversion, EucJpReading) {
  struct Case {
    const char* narrow;
    const char* units;
  };
  const Case cases[] = {
      {"\x8F\xA1\xA1\x41", "0000 0041 0000"},
      {"\x41\x8F\xB0\xA1\xA4\xA2", "0041 0000 3042 0000"},
      {"\x8F\xA1", "0000 0000"},
      {"\x8F", "0000 0000"},
      {"\x8F\x41\x42", "0000 0041 0042 0000"},
      {"\x8F\xA1\x41", "0000 0041 0000"},
      {"\x8F\xA1\xA1\xFF\x41", "0000 0000"},
      {"\xA4\xA2\x8E\xB1", "3042 FF71 0000"},
  };
  for (const Case& c : cases) {
    std::string out = in_language(1, nullptr, [&] { print(all_units(c.narrow)); });
    EXPECT_EQ(out, c.units) << hex_bytes(c.narrow);
  }
}

// Conversions keep what each character gave in tables: converting a text
// a first time (the tables filled on the way), a second time (read from
// them), and with no tables at all (every heap request failing, so that
// only the per-character way is left) gives the same units and bytes and
// prints the same messages, in every language class.
TEST(Conversion, TablesGiveWhatEachCharacterGives) {
  struct Setting {
    int language;
    const char* codepage;
  };
  const Setting settings[] = {{0, nullptr}, {4, nullptr}, {0, "CP932"}, {0, "UTF-8"}, {1, nullptr}};
  // Every byte before and after a letter, every lead byte with every second
  // byte, and all of the units.
  std::vector<std::string> narrow;
  for (int b = 1; b < 256; ++b)
    narrow.push_back(std::string(1, static_cast<char>(b)) + "A" + static_cast<char>(b));
  for (int lead : {0x81, 0x88, 0x8E, 0x8F, 0xA4, 0xB0, 0xE0, 0xFC})
    for (int b = 1; b < 256; ++b) narrow.push_back({static_cast<char>(lead), static_cast<char>(b), 'z'});
  std::vector<std::u16string> wide;
  for (unsigned u = 1; u <= 0xFFFF; u += 1)
    wide.push_back({static_cast<char16_t>(u), u'A', static_cast<char16_t>(u)});
  auto convert_all = [&] {
    for (const std::string& n : narrow) print(to_wide(n.c_str()) + "\n");
    for (const std::u16string& w : wide) print(to_narrow(w) + "\n");
  };
  const std::string kOutOfMemory = " Serious error - out of virtual memory. Starting recovery attempt.\n";
  for (const Setting& s : settings) {
    SCOPED_TRACE(testing::Message() << "language " << s.language << " " << (s.codepage ? s.codepage : ""));
    const std::string twice = in_language(s.language, s.codepage, [&] {
      convert_all();
      print("--\n");
      convert_all();
    });
    std::string without_tables = in_language(s.language, s.codepage, [&] {
      tevtest::InjectedHeap heap;
      heap.fail_every(true);
      convert_all();
    });
    std::string filtered;
    for (size_t from = 0, at; from < without_tables.size(); from = at + kOutOfMemory.size()) {
      at = without_tables.find(kOutOfMemory, from);
      if (at == std::string::npos) at = without_tables.size();
      filtered.append(without_tables, from, at - from);
    }
    without_tables = filtered;
    const size_t half = twice.find("--\n");
    ASSERT_NE(half, std::string::npos);
    const std::string first = twice.substr(0, half);
    EXPECT_TRUE(first == twice.substr(half + 3)) << "the second time differs";
    EXPECT_TRUE(first == without_tables) << "the per-character way differs";
    EXPECT_GT(first.size(), 300000u);
  }
}

TEST(Conversion, JisAndShiftJis) {
  struct Pair {
    unsigned char j1, j2, s1, s2;
  };
  const Pair cases[] = {
      {0x30, 0x21, 0x88, 0x9F}, {0x24, 0x22, 0x82, 0xA0}, {0x21, 0x21, 0x81, 0x40},
      {0x21, 0x7E, 0x81, 0x9E}, {0x22, 0x21, 0x81, 0x9F}, {0x5F, 0x21, 0xE0, 0x40},
      {0x74, 0x26, 0xEA, 0xA4}, {0x7E, 0x7E, 0xEF, 0xFC},
  };
  for (const Pair& c : cases) {
    unsigned char a = c.j1, b = c.j2;
    jis_to_sjis(&a, &b);
    EXPECT_EQ(a, c.s1);
    EXPECT_EQ(b, c.s2);
    sjis_to_jis(&a, &b);
    EXPECT_EQ(a, c.j1);
    EXPECT_EQ(b, c.j2);
  }
  // Every JIS pair survives the way there and back.
  for (int j1 = 0x21; j1 <= 0x7E; ++j1)
    for (int j2 = 0x21; j2 <= 0x7E; ++j2) {
      unsigned char a = static_cast<unsigned char>(j1), b = static_cast<unsigned char>(j2);
      jis_to_sjis(&a, &b);
      sjis_to_jis(&a, &b);
      ASSERT_EQ(a * 256 + b, j1 * 256 + j2);
    }
  // A first byte of 0 leaves both alone.
  unsigned char zero = 0, other = 0x55;
  jis_to_sjis(&zero, &other);
  EXPECT_EQ(zero * 256 + other, 0x55);
  sjis_to_jis(&zero, &other);
  EXPECT_EQ(zero * 256 + other, 0x55);
}

TEST(Conversion, WideLength) {
  const TevWchar text[] = {'a', 0x3042, 'b', 0};
  EXPECT_EQ(wstrlen(text), 3);
  EXPECT_EQ(wstrlen(text + 3), 0);
  EXPECT_EQ(wstrlen(nullptr), 0);
}

TEST(CodePage, ChosenByLanguageAndOverriddenByTheEnvironment) {
  struct Case {
    int language;
    const char* override_name;
    const char* name;
  };
  const Case cases[] = {
      {0, nullptr, "CP1252"},   {1, nullptr, "CP932"},   {2, nullptr, "CP1252"}, {3, nullptr, "CP1252"},
      {4, nullptr, "CP1251"},   {5, nullptr, "CP1252"},  {6, nullptr, "UTF-8"},  {7, nullptr, "CP1252"},
      {8, nullptr, "CP949"},    {9, nullptr, "CP950"},   {10, nullptr, "CP936"}, {11, nullptr, "CP1252"},
      {42, nullptr, "CP1252"},  {0, "CP932", "CP932"},   {1, "CP1252", "CP1252"}, {0, "932", "CP932"},
      {0, "65001", "UTF-8"},    {4, "no-such-code-page", "CP1251"}, {0, "", "CP1252"},
  };
  for (const Case& c : cases) {
    std::string out =
        in_language(c.language, c.override_name, [] { print(plat_codepage_name(tevtext::codepage())); });
    EXPECT_EQ(out, c.name) << c.language << " " << (c.override_name ? c.override_name : "");
  }
}

TEST(CodePage, LeadBytes) {
  std::string out = in_language(1, nullptr, [] {
    for (int b : {0x41, 0x80, 0x81, 0x9F, 0xA0, 0xA1, 0xDF, 0xE0, 0xFC, 0xFD})
      std::printf("%d", plat_is_lead_byte(tevtext::codepage(), static_cast<unsigned char>(b)));
  });
  EXPECT_EQ(out, "0011000110");
  out = in_language(0, nullptr, [] {
    int leads = 0;
    for (int b = 0; b < 256; ++b)
      leads += plat_is_lead_byte(tevtext::codepage(), static_cast<unsigned char>(b));
    std::printf("%d", leads);
  });
  EXPECT_EQ(out, "0");
  out = in_language(6, nullptr, [] { std::printf("%d", plat_is_lead_byte(tevtext::codepage(), 0xC3)); });
  EXPECT_EQ(out, "0");  // UTF-8 is no double-byte code page
}

// The platform layer's results and error codes, as the Win32 calls give them.
TEST(CodePage, ResultsAndErrorCodes) {
  std::string out = in_language(1, nullptr, [] {
    const unsigned cp = tevtext::codepage();
    TevWchar w[8];
    char n[8];
    const TevWchar wide[] = {0x3042, 'A', 0};
    auto report = [](int r) { std::printf("%d/%lu ", r, r == 0 ? plat_last_error() : 0ul); };
    report(plat_mb_to_wide(cp, PLAT_MB_PRECOMPOSED, "\x82\xA0\x41", -1, w, 8));  // with the terminator
    report(plat_mb_to_wide(cp, PLAT_MB_PRECOMPOSED, "\x82\xA0\x41", 3, w, 8));
    report(plat_mb_to_wide(cp, PLAT_MB_PRECOMPOSED, "\x82\xA0\x41", -1, nullptr, 0));  // size only
    report(plat_mb_to_wide(cp, PLAT_MB_PRECOMPOSED, "\x82\xA0\x41", -1, w, 2));        // too small
    report(plat_mb_to_wide(cp, PLAT_MB_PRECOMPOSED, nullptr, -1, w, 8));
    report(plat_mb_to_wide(cp, PLAT_MB_PRECOMPOSED, "a", 0, w, 8));
    report(plat_mb_to_wide(cp, 3, "a", -1, w, 8));  // both composition flags
    report(plat_mb_to_wide(cp, 0x100, "a", -1, w, 8));
    report(plat_mb_to_wide(cp, PLAT_MB_ERR_INVALID_CHARS, "\x81\x20", 2, w, 8));  // strict: invalid pair
    report(plat_mb_to_wide(cp, 0, "\x81\x20", 2, w, 8));                          // U+FFFD, then the blank
    std::printf("| ");
    report(plat_wide_to_mb(cp, 0, wide, -1, n, 8));
    report(plat_wide_to_mb(cp, 0, wide, -1, nullptr, 0));
    report(plat_wide_to_mb(cp, 0, wide, -1, n, 3));
    report(plat_wide_to_mb(cp, 0x1, wide, -1, n, 8));
    report(plat_wide_to_mb(cp, PLAT_WC_COMPOSITECHECK | PLAT_WC_DEFAULTCHAR, wide, -1, n, 8));
    const TevWchar e_acute[] = {0xE9, 0};
    report(plat_wide_to_mb(cp, 0x80, e_acute, -1, n, 8));  // strict: not representable
    report(plat_wide_to_mb(cp, 0, nullptr, -1, n, 8));
  });
  EXPECT_EQ(out,
            "3/0 2/0 3/0 0/122 0/87 0/87 0/1004 0/1004 0/1113 2/0 "
            "| 4/0 4/0 0/122 0/1004 4/0 0/1113 0/87 ");
}

}  // namespace
