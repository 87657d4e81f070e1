// Language selection is settled once per process, so every case runs in a
// child process with its own environment.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/child.h"
#include "tev/tev_text.h"

namespace {

// Three variables written into each child before the library reads them. A null member removes the
// variable, while an empty string sets it to empty, and the cases tell the two apart.
struct Environment {
  const char* tev_lang;  // null: not set
  const char* lang;
  const char* custom;  // CUSTOM_LOCALE_IS_MULTIBYTE
};

// Every variable is either overwritten or removed, so a child never inherits the test runner's own
// LANG, TEV_LANG or CUSTOM_LOCALE_IS_MULTIBYTE.
void set_environment(const Environment& env) {
  const std::pair<const char*, const char*> vars[] = {
      {"TEV_LANG", env.tev_lang}, {"LANG", env.lang}, {"CUSTOM_LOCALE_IS_MULTIBYTE", env.custom}};
  for (const auto& [name, value] : vars) {
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
}

// "(unset)" marks a null or missing variable, both in trace messages and in the child's report of
// LANG.
const char* or_unset(const char* s) { return s != nullptr ? s : "(unset)"; }

// What a fresh process settles on: "id|LANG afterwards|what it printed".
struct Settled {
  // The -100 stays when the child's output cannot be split, so a parse failure also shows up as an
  // id mismatch.
  int id = -100;
  std::string lang_after;
  std::string printed;
  std::string numeric;        // LC_NUMERIC afterwards
  std::string ctype_before;   // LC_CTYPE before (C.UTF-8 where available)
  std::string ctype_after;
};

Settled settle(const Environment& env) {
  auto child = tevtest::run_in_child([&] {
    set_environment(env);
    // If C.UTF-8 is missing, setlocale returns null and ctype_before is recorded as "C".
    const char* before = std::setlocale(LC_ALL, "C.UTF-8");
    std::string ctype_before = before != nullptr ? std::setlocale(LC_CTYPE, nullptr) : "C";
    std::fflush(stdout);
    std::printf("\x1f");  // separates what the library printed from the report
    // This first lang_get settles the language, so any warning it prints lands between the first
    // two separators.
    int id = lang_get();
    std::printf("\x1f%d\x1f%s\x1f%s\x1f%s\x1f%s", id, or_unset(std::getenv("LANG")),
                std::setlocale(LC_NUMERIC, nullptr), ctype_before.c_str(), std::setlocale(LC_CTYPE, nullptr));
  });
  Settled s;
  // EXPECT rather than ASSERT, because the function must still return a Settled.
  EXPECT_TRUE(child.exited && child.exit_code == 0) << child.out << child.err;
  // out: "\x1f" printed "\x1f" id "\x1f" lang "\x1f" numeric "\x1f" before "\x1f" after
  std::vector<std::string> parts;
  size_t start = 0;
  // The loop runs up to size() inclusive so that the text after the last separator becomes the
  // final part. For example, "\x1f\x1f8\x1fkorean\x1fC\x1fC.UTF-8\x1fC.UTF-8" splits into seven
  // parts, where parts[0] and parts[1] are empty.
  for (size_t i = 0; i <= child.out.size(); ++i)
    if (i == child.out.size() || child.out[i] == '\x1f') {
      parts.push_back(child.out.substr(start, i - start));
      start = i + 1;
    }
  // Seven parts means the empty leading piece plus the six reported fields. A separator inside
  // printed text would change the count.
  if (parts.size() != 7) {
    ADD_FAILURE() << "unexpected child output: " << child.out;
    return s;
  }
  s.printed = parts[1];
  s.id = std::stoi(parts[2]);
  s.lang_after = parts[3];
  s.numeric = parts[4];
  s.ctype_before = parts[5];
  s.ctype_after = parts[6];
  return s;
}

struct SelectionCase {
  Environment env;
  int id;
  const char* lang_after;
  const char* printed;
};

// Three long-value lengths, two adjacent and one far larger; all must come back in LANG unchanged,
// with id 11.
const std::string kLong58(58, 'x');
const std::string kLong59(59, 'y');
const std::string kLong300(300, 'z');

TEST(LanguageSelection, FromTheEnvironment) {
  // Each row gives the environment, the expected id, LANG afterwards and the printed warning. A
  // valid TEV_LANG wins and is copied into LANG. An unknown name gives 11, or 6 when the custom
  // variable is exactly "true" in any case. A blank or empty TEV_LANG warns and falls back to
  // LANG. For example, {"de_DE", "french", "TRUE"} yields 6 with LANG "de_DE".
  const SelectionCase cases[] = {
      {{nullptr, nullptr, nullptr}, 0, "(unset)", ""},
      {{nullptr, "japanese", nullptr}, 1, "japanese", ""},
      {{nullptr, "JAPANESE", nullptr}, 1, "JAPANESE", ""},
      {{nullptr, "Japanese", nullptr}, 1, "Japanese", ""},
      {{nullptr, "C", nullptr}, 0, "C", ""},
      {{nullptr, "russian", nullptr}, 4, "russian", ""},
      {{nullptr, "chs", nullptr}, 10, "chs", ""},
      {{nullptr, " japanese", nullptr}, 11, " japanese", ""},
      {{nullptr, "de_DE", nullptr}, 11, "de_DE", ""},
      {{nullptr, "de_DE", "TRUE"}, 6, "de_DE", ""},
      {{nullptr, "de_DE", "tRuE"}, 6, "de_DE", ""},
      {{nullptr, "de_DE", "yes"}, 11, "de_DE", ""},
      {{nullptr, "de_DE", "true "}, 11, "de_DE", ""},
      {{nullptr, "de_DE", ""}, 11, "de_DE", ""},
      {{nullptr, "de_DE", "truetruetruetruetruetruetruetruetrue"}, 11, "de_DE", ""},
      {{nullptr, "japanese", "TRUE"}, 1, "japanese", ""},
      {{"korean", "french", nullptr}, 8, "korean", ""},
      {{"japanese", nullptr, nullptr}, 1, "japanese", ""},
      {{"de_DE", "french", "TRUE"}, 6, "de_DE", ""},
      {{"de%sDE%d", "french", nullptr}, 11, "de%sDE%d", ""},  // a value, never a format
      {{"   ", "french", nullptr}, 2, "french", "WANRNING: TEV_LANG=    is an invalid setting.\n"},
      {{"", "german", nullptr}, 3, "german", "WANRNING: TEV_LANG= is an invalid setting.\n"},
      {{"   ", nullptr, nullptr}, 0, "(unset)", "WANRNING: TEV_LANG=    is an invalid setting.\n"},
      {{nullptr, "", nullptr}, 0, "", ""},
      {{nullptr, "   ", nullptr}, 0, "   ", ""},
      // Values that do not fit the 64-byte entry buffer still reach LANG whole.
      {{kLong58.c_str(), "french", nullptr}, 11, kLong58.c_str(), ""},
      {{kLong59.c_str(), "french", nullptr}, 11, kLong59.c_str(), ""},
      {{kLong300.c_str(), "french", nullptr}, 11, kLong300.c_str(), ""},
  };
  // Each case needs its own child, since the language is settled only once per process.
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(std::string("TEV_LANG=") + or_unset(c.env.tev_lang) + " LANG=" + or_unset(c.env.lang) +
                 " CUSTOM=" + or_unset(c.env.custom));
    Settled s = settle(c.env);
    EXPECT_EQ(s.id, c.id);
    EXPECT_EQ(s.lang_after, c.lang_after);
    EXPECT_EQ(s.printed, c.printed);
    // LC_NUMERIC ends as "C" in every case.
    EXPECT_EQ(s.numeric, "C");
  }
}

TEST(LanguageSelection, LocaleFollowsTheSetting) {
  struct LocaleCase {
    Environment env;
    bool untouched;  // else LC_CTYPE is "C"
  };
  // Unset LANG, or a name that setlocale refuses, leaves LC_CTYPE as the child set it. A LANG of
  // "C", empty or blank forces LC_CTYPE to "C".
  const LocaleCase cases[] = {
      {{nullptr, nullptr, nullptr}, true},
      {{nullptr, "C", nullptr}, false},
      {{nullptr, "", nullptr}, false},
      {{nullptr, "  ", nullptr}, false},
      {{nullptr, "no_such_locale", nullptr}, true},  // refused by setlocale: ignored
  };
  for (const LocaleCase& c : cases) {
    SCOPED_TRACE(or_unset(c.env.lang));
    Settled s = settle(c.env);
    EXPECT_EQ(s.numeric, "C");
    // Comparing against ctype_before rather than a fixed name keeps the check valid where C.UTF-8
    // is absent.
    EXPECT_EQ(s.ctype_after, c.untouched ? s.ctype_before : "C");
  }
}

TEST(LanguageSelection, IsSettledOncePerProcess) {
  auto child = tevtest::run_in_child([] {
    set_environment({nullptr, "korean", nullptr});
    // korean gives 8 and is cached. Changing LANG afterwards does not change the answer; only
    // lang_set does, here to 3.
    int first = lang_get();
    setenv("LANG", "japanese", 1);
    int second = lang_get();
    lang_set(3);
    int third = lang_get();
    std::printf("%d %d %d", first, second, third);
  });
  EXPECT_EQ(child.out, "8 8 3");
}

TEST(LanguageSelection, SetBeforeFirstUseSkipsTheEnvironment) {
  auto child = tevtest::run_in_child([] {
    set_environment({"   ", "korean", nullptr});
    // Calling lang_set before any lang_get means the blank TEV_LANG is never read, so no warning
    // appears.
    lang_set(1);
    std::printf("%d", lang_get());
  });
  EXPECT_EQ(child.out, "1");  // no warning: nothing was read
}

TEST(LanguageSelection, SettingText) {
  struct SettingCase {
    Environment env;
    const char* setting;  // null: none
  };
  // lang_setting returns a valid TEV_LANG, otherwise LANG, otherwise null. A blank TEV_LANG is
  // passed over.
  const SettingCase cases[] = {
      {{nullptr, nullptr, nullptr}, nullptr},
      {{nullptr, "french", nullptr}, "french"},
      {{"korean", "french", nullptr}, "korean"},
      {{" ", "french", nullptr}, "french"},
      {{" ", nullptr, nullptr}, nullptr},
  };
  for (const SettingCase& c : cases) {
    auto child = tevtest::run_in_child([&] {
      set_environment(c.env);
      const char* setting = lang_setting();
      std::printf("[%s]", setting != nullptr ? setting : "null");
    });
    // rfind('[') drops any warning printed ahead of the bracketed result, such as the one a blank
    // TEV_LANG produces.
    std::string out = child.out.substr(child.out.rfind('['));
    EXPECT_EQ(out, std::string("[") + (c.setting != nullptr ? c.setting : "null") + "]") << or_unset(c.env.lang);
  }
}

TEST(LanguageSelection, CustomLocaleAnswerIsReadOnce) {
  auto child = tevtest::run_in_child([] {
    // "True" matches case-insensitively and gives 6. The answer is cached, so setting "no"
    // afterwards leaves it at 6.
    setenv("CUSTOM_LOCALE_IS_MULTIBYTE", "True", 1);
    int first = lang_custom_id();
    setenv("CUSTOM_LOCALE_IS_MULTIBYTE", "no", 1);
    std::printf("%d %d", first, lang_custom_id());
  });
  EXPECT_EQ(child.out, "6 6");
}

// The first wide text may settle the language, which prints its warning
// through the formatter: the call in progress keeps its text.
TEST(FormatterLanguage, SettlingTheLanguageInsideAConversion) {
  auto child = tevtest::run_in_child([] {
    setenv("TEV_LANG", " ", 1);
    setenv("LANG", "japanese", 1);
    char dest[32];
    // This first wide conversion settles japanese and prints the TEV_LANG warning mid-call. U+3042
    // still comes out as bytes A4 A2 in dest.
    char* r = tev_sprintf(dest, TEV_OWN_FORMAT("x%wsy%d"), u"\u3042", 5);
    std::printf("[%s]", r != nullptr ? r : "(null)");
    TevWchar wide[16];
    // Removing LANG changes nothing now that the language is settled. tev_swprintf turns A4 A2
    // back into one unit, 3042, and returns 1.
    unsetenv("LANG");
    int n = tev_swprintf(wide, "%s", "\xA4\xA2");
    std::printf("[%d %04X]", n, static_cast<unsigned>(wide[0]));
  });
  EXPECT_EQ(child.out, "WANRNING: TEV_LANG=  is an invalid setting.\n[x\xA4\xA2y5][1 3042]");
  child = tevtest::run_in_child([] {
    setenv("TEV_LANG", "", 1);
    setenv("LANG", "japanese", 1);
    TevWchar wide[16];
    // An empty TEV_LANG warns in the same way. "<%s>" gives '<', U+3042 and '>', so n is 3 and
    // wide[1] is 3042.
    int n = tev_swprintf(wide, "<%s>", "\xA4\xA2");
    std::printf("[%d %04X]", n, static_cast<unsigned>(wide[1]));
  });
  EXPECT_EQ(child.out, "WANRNING: TEV_LANG= is an invalid setting.\n[3 3042]");
}

}  // namespace
