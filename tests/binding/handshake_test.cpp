// The start-up handshake: version check and message, the version
// information for the host, the version name the application sees, the
// date code, and the text and menus directories.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "binding/binding_internal.h"
#include "support/temp_dir.h"
#include "host_functions.h"
#include "support.h"
#include "test_app.h"

namespace {

using bindtest::app;
using bindtest::host_log;

// Makes a UTF-16 buffer comparable in gtest, showing a null pointer as "(null)".
std::u16string wide(const TevWchar* text) { return text != nullptr ? std::u16string(text) : u"(null)"; }

using tevtest::TempDir;

// SetUp resets the application record and the host log, clears the installed table and prepares a
// table holding only the version-information function. host_result 1 makes that function accept,
// since an answer of 0 fails start-up.
class Handshake : public ::testing::Test {
 protected:
  void SetUp() override {
    app = {};
    host_log = {};
    bindtest::host_result = 1;
    bindtest::use_table(nullptr, 0, 0);
    table_ = {{bindtest::host_function(&host_pass_version_info), "tevdev_pass_version_info_v"}};
  }
  // Calls the start-up entry with distinct marker words in the other positions, so the test can
  // check that the application receives them unchanged. context_ and table_ are the values later
  // expected to be stored.
  int start(const char* version_name, const char* build_code, TevWchar* buffer = nullptr,
            const char* base = "/no/such/base", int language_id = 0) {
    return user_initialize_plus(0x11, 0x22, version_name, build_code, 0x55, buffer, base, 0x88, "nine",
                                context_, 0xBB, table_.data(), static_cast<int>(table_.size()), language_id);
  }
  TevWord context_ = 0xC0C0C0C0u;
  std::vector<HostEntry> table_;
};

TEST_F(Handshake, VersionCheck) {
  struct Case {
    const char* version_name;
    const char* build_code;
    int status;
    const char* app_sees;  // the version name app_initialize gets
  };
  // The host version is the major number times 10,000,000 plus the build code, and it must reach
  // 211999430. "21"/"1999429" gives 211999429 and fails with -96, while "22"/"0" gives 220000000
  // and passes.
  const Case cases[] = {
      {"21", "1999430", 0, "Mk21b"},  // equal versions pass
      {"21", "1999429", -96, nullptr},
      {"22", "0", 0, "22"},
      {"23", nullptr, 0, "23"},
      {"7", "0", -96, nullptr},
      {"G-03", "0", -96, nullptr},           // major 17
      {"21.G-03", "9999999", -96, nullptr},  // 17 whatever it starts with
      {"30 17.1", "0", -96, nullptr},
      {"Mk21b", "1999430", -96, nullptr},  // no leading number: major 0
      {"", "", -96, nullptr},
      {nullptr, nullptr, -96, nullptr},
      {"abc", "xyz", -96, nullptr},
      {"21", "99999999999999", 0, "Mk21b"},  // a huge build code saturates
      {"99999999999", "0", 0, "99999999999"},
      {"-21", "1999430", -96, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version_name ? c.version_name : "(null)") + " / " +
                 (c.build_code ? c.build_code : "(null)"));
    // Calling SetUp again resets the app record, the host log and the table for each case inside
    // one test.
    SetUp();
    TevWchar buffer[32];
    // Filling the buffer with 0xFFFF shows which cells the entry writes.
    std::fill(std::begin(buffer), std::end(buffer), TevWchar{0xFFFF});
    EXPECT_EQ(start(c.version_name, c.build_code, buffer), c.status);
    EXPECT_EQ(tev_host_context(), context_);  // stored even when the check fails
    if (c.status == -96) {
      // On failure the message is "Mk21b|1999430": thirteen characters plus the terminator at
      // index 13, so index 14 must keep its fill.
      EXPECT_EQ(wide(buffer), u"Mk21b|1999430");
      EXPECT_EQ(buffer[14], TevWchar{0xFFFF});  // nothing written past the terminator
      EXPECT_EQ(app.initialize_calls, 0);
      EXPECT_EQ(host_log.calls, 0);  // no version information either
      // A failed check installs no table.
      EXPECT_EQ(tevbind::entry_table, nullptr);
      EXPECT_EQ(tevbind::entry_count, 0);
    } else {
      // On success the message buffer is not written at all.
      EXPECT_EQ(buffer[0], TevWchar{0xFFFF});
      ASSERT_EQ(app.initialize_calls, 1);
      EXPECT_EQ(app.version_text, c.app_sees);
      // The stored table is the caller's array itself, so the caller must keep it alive.
      EXPECT_EQ(tevbind::entry_table, table_.data());
    }
  }
}

TEST_F(Handshake, OldHostWithoutMessageBufferStillFails) {
  // "21" with build "0" gives 210000000, below the required version, so start-up fails even
  // without a buffer to write the message into.
  EXPECT_EQ(start("21", "0", nullptr), -96);
  EXPECT_EQ(app.initialize_calls, 0);
}

TEST_F(Handshake, PassesThePluginVersionToTheHost) {
  EXPECT_EQ(start("21", "1999430"), 0);
  ASSERT_EQ(host_log.calls, 1);
  EXPECT_EQ(host_log.function, "tevdev_pass_version_info");
  EXPECT_EQ(host_log.context, context_);
  // The word passed is the plugin's own version, 211999430, which tev_plugin_version also returns.
  EXPECT_EQ(host_log.words, std::vector<TevWord>{211999430u});
  EXPECT_EQ(tev_plugin_version(), 211999430);
}

TEST_F(Handshake, HostAnswerToTheVersionInformation) {
  struct Case {
    int host_answer;
    int status;
    int app_calls;
  };
  // A host answer of 0 makes start-up return -1 without calling the application; every other
  // answer tried, including -1, lets start-up continue.
  for (const Case& c : {Case{0, -1, 0}, Case{1, 0, 1}, Case{-1, 0, 1}, Case{211999430, 0, 1}}) {
    SetUp();
    bindtest::host_result = c.host_answer;
    EXPECT_EQ(start("21", "1999430"), c.status) << c.host_answer;
    EXPECT_EQ(app.initialize_calls, c.app_calls) << c.host_answer;
  }
}

TEST_F(Handshake, HostWithoutVersionInformationIsAccepted) {
  // With an empty table the version-information lookup misses and is reported, yet start-up still
  // succeeds.
  table_.clear();
  EXPECT_EQ(start("21", "1999430"), 0);
  EXPECT_EQ(app.initialize_calls, 1);
  ASSERT_EQ(bindtest::hook_calls().size(), 1u);
  EXPECT_EQ(bindtest::hook_calls()[0].location, "tevdev_pass_version_info_v");
}

TEST_F(Handshake, ApplicationGetsTheHostsWordsAndItsResultIsReturned) {
  TevWchar buffer[4] = {};
  const char* build = "2000000";
  app.initialize_result = 42;
  // "2000000" gives 212000000, above the required version, so the application runs and its result
  // 42 is returned.
  EXPECT_EQ(start("21", build, buffer), 42);
  EXPECT_EQ(app.arg1, 0x11u);
  EXPECT_EQ(app.arg2, 0x22u);
  EXPECT_EQ(app.build_code, build);
  EXPECT_EQ(app.message_buffer, buffer);
  EXPECT_EQ(buffer[0], 0);  // untouched on success
}

TEST_F(Handshake, TerminateCallsTheApplicationAndKeepsTheState) {
  ASSERT_EQ(start("21", "1999430"), 0);
  app.terminate_result = 13;
  // Terminate returns the application's result and leaves the stored context and table in place.
  EXPECT_EQ(user_terminate_plus(), 13);
  EXPECT_EQ(app.terminate_calls, 1);
  EXPECT_EQ(tev_host_context(), context_);
  EXPECT_EQ(tevbind::entry_table, table_.data());
}

TEST(VersionName, OnlyTwentyOneIsTranslated) {
  struct Case {
    const char* given;
    const char* seen;
  };
  // Only the exact text "21" becomes "Mk21b"; a leading zero or a trailing space is enough to
  // leave a name unchanged.
  const Case cases[] = {{"21", "Mk21b"}, {"7", "7"},
                        {"22", "22"},    {"G-03", "G-03"},
                        {"1", "1"},      {"20", "20"},
                        {"021", "021"},  {"21 ", "21 "},
                        {"", ""},        {"Illegal Internal Version", "Illegal Internal Version"}};
  for (const Case& c : cases) EXPECT_STREQ(tevbind::translate_version_name(c.given), c.seen) << c.given;
  // Names that match no row come back as the same text.
  const char* own = "22";
  // An unmatched name comes back as the same pointer.
  EXPECT_EQ(tevbind::translate_version_name(own), own);
  EXPECT_EQ(tevbind::translate_version_name(nullptr), nullptr);
}

TEST(HostVersion, MajorAndBuild) {
  struct Case {
    const char* version_name;
    const char* build_code;
    int version;
  };
  // Each result is the major number times 10,000,000 plus the build: "+2"/"-1" gives 20,000,000 -
  // 1 = 19999999. Results beyond int clamp to INT_MAX or INT_MIN, as the two 99999 rows show.
  const Case cases[] = {
      {"21", "1999430", 211999430},
      {"G-03", "0", 170000000},
      {"99G-03", "5", 170000005},
      {"x17.y", "3", 170000003},
      {"17", "0", 170000000},
      {"1.17", "0", 10000000},
      {"  21", " 5", 210000005},
      {"", "", 0},
      {nullptr, nullptr, 0},
      {"abc", "12x", 12},
      {"+2", "-1", 19999999},
      {"99999", "0", 2147483647},
      {"-99999", "0", -2147483647 - 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tevbind::host_version(c.version_name, c.build_code), c.version)
        << (c.version_name ? c.version_name : "(null)") << " " << (c.build_code ? c.build_code : "(null)");
}

TEST(DateCode, Normalisation) {
  struct Case {
    const char* code;
    const char* result;  // "INVALID" leaves the text as it was
  };
  // Four or five digits carry a two-digit year, with 85 to 99 becoming 19xx and 00 to 84 becoming
  // 20xx; six or seven digits carry the full year; a missing last digit becomes 0. Valid years run
  // from 1985 to 2084 and the middle pair from 01 to 52, so "0512" gives 2005120 while "9953",
  // "8500" and "2085010" are invalid.
  const Case cases[] = {
      {"9943", "1999430"},    {"99430", "1999430"},    {"199943", "1999430"},  {"0512", "2005120"},
      {"1999430", "1999430"}, {"9953", "INVALID"},     {"1984430", "INVALID"}, {"8501", "1985010"},
      {"8500", "INVALID"},    {"0101", "2001010"},     {"85010", "1985010"},   {"08501", "2008501"},
      {"85009", "INVALID"},   {"99530", "INVALID"},    {"208452", "2084520"},  {"208552", "INVALID"},
      {"198500", "INVALID"},  {"2084529", "2084529"},  {"2085010", "INVALID"}, {"1999009", "INVALID"},
      {"", "INVALID"},        {"0000", "INVALID"},     {"-9943", "INVALID"},   {"abcd", "INVALID"},
      {"123", "INVALID"},     {"12345678", "INVALID"},
  };
  for (const Case& c : cases) {
    char area[16] = {};
    std::strcpy(area, c.code);
    // The area is rewritten in place only when the code is valid; otherwise the result is
    // "INVALID" and the text stays as it was.
    const std::string result = tevbind::normalise_date_code(area, sizeof area);
    EXPECT_EQ(result, c.result) << c.code;
    if (result == "INVALID")
      EXPECT_STREQ(area, c.code) << "left as it was";
    else
      EXPECT_STREQ(area, c.result) << "normalised in place";
  }
}

TEST(DateCode, UnterminatedOrMissingAreaIsInvalid) {
  // Without a terminator inside the given size, the code is not read as a string and is rejected.
  char area[4] = {'9', '9', '4', '3'};  // no terminator inside the area
  EXPECT_STREQ(tevbind::normalise_date_code(area, sizeof area), "INVALID");
  EXPECT_STREQ(tevbind::normalise_date_code(nullptr, 8), "INVALID");
  // Six bytes cannot hold seven digits and a terminator, so the code is rejected and the area is
  // kept.
  char small[6] = "9943";  // too small for the seven digits
  EXPECT_STREQ(tevbind::normalise_date_code(small, sizeof small), "INVALID");
  EXPECT_STREQ(small, "9943");
}

// Each test gets a fresh temporary directory as its base. The built paths are joined with
// backslashes even though the directories are made with slashes.
class Directories : public ::testing::Test {
 protected:
  std::string base() const { return dir_.path(); }
  void expect(const std::string& text, const std::string& menus) {
    EXPECT_EQ(std::string(tev_text_dir()), text);
    EXPECT_EQ(std::string(tev_menus_dir()), menus);
  }
  TempDir dir_;
};

TEST_F(Directories, LanguageDirectoryFound) {
  dir_.make("text/japanese");
  dir_.make("text/usascii");
  tevbind::build_directories(base().c_str(), 1);
  // Language 1 picks text\japanese when that directory exists, and the menus directory sits under
  // it.
  expect(base() + "\\text\\japanese", base() + "\\text\\japanese\\menus");
}

TEST_F(Directories, MissingLanguageFallsBackToUsascii) {
  dir_.make("text/usascii");
  // Every id tried, including 0 and -1, falls back to usascii when its language directory is
  // missing.
  for (int id : {1, 2, 12, -1, 6, 11, 0}) {
    tevbind::build_directories(base().c_str(), id);
    expect(base() + "\\text\\usascii", base() + "\\text\\usascii\\menus");
  }
}

TEST_F(Directories, NeitherExistsGivesThePlainForms) {
  dir_.make("text");
  for (int id : {1, 0, 99}) {
    tevbind::build_directories(base().c_str(), id);
    // With neither directory present, the text directory is the base plus "\text".
    expect(base() + "\\text", base() + "\\text\\menus");
  }
}

TEST_F(Directories, AFileIsNotADirectory) {
  dir_.make("text");
  // A plain file with the language directory's name does not count, so the plain forms result.
  std::FILE* f = std::fopen((base() + "/text/japanese").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  tevbind::build_directories(base().c_str(), 1);
  expect(base() + "\\text", base() + "\\text\\menus");
}

TEST_F(Directories, ThroughTheHandshake) {
  dir_.make("text/german");
  app = {};
  bindtest::use_table(nullptr, 0);
  // The base and language id 3 passed at start-up pick text\german.
  EXPECT_EQ(user_initialize_plus(0, 0, "21", "1999430", 0, nullptr, base().c_str(), 0, nullptr, 1, 0, nullptr,
                                 0, 3),
            0);
  expect(base() + "\\text\\german", base() + "\\text\\german\\menus");
}

TEST_F(Directories, NullBaseCountsAsEmpty) {
  tevbind::build_directories(nullptr, 0);
  // A null base gives the same paths as an empty one.
  expect("\\text", "\\text\\menus");
}

// A base directory too long for the buffers: no partial path, no overflow.
TEST_F(Directories, OverlongBaseLeavesNoPartialPath) {
  const std::string long_base(300, 'b');
  tevbind::build_directories(long_base.c_str(), 0);
  // When the text path does not fit, both directories are left empty rather than cut short.
  expect("", "");
  // Long enough for the text directory but not for a language under it.
  const std::string base250(250, 'b');
  // A 250-character base still fits "\text" and "\text\menus".
  tevbind::build_directories(base250.c_str(), 0);
  expect(base250 + "\\text", base250 + "\\text\\menus");
}

}  // namespace
