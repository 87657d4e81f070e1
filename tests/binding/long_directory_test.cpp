// Base directories at the edge of the directory buffers: a text or menus
// directory that does not fit is left empty and named in one line on
// standard output; one that just fits is used without a word.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "binding/binding_internal.h"
#include "support.h"
#include "test_app.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t text_max = tevbind::text_dir_size - 1;  // bytes before the terminator
constexpr std::size_t menus_max = tevbind::menus_dir_size - 1;

std::string line(const char* what, std::size_t max, const std::string& path) {
  return std::string("user_initialize_plus:  ") + what + " directory longer than " + std::to_string(max) +
         " bytes: " + path + "\n";
}

// A base directory of exactly the length asked for, made on disk with the
// language directories named, and removed afterwards.
class LongBase : public ::testing::Test {
 protected:
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::string make_base(std::size_t length, std::initializer_list<const char*> languages) {
    const std::string root = root_.string() + "/";
    EXPECT_LT(root.size(), length);
    std::string base = root + std::string(length - root.size(), 'd');
    for (const char* language : languages) fs::create_directories(base + "/text/" + language + "/menus");
    return base;
  }
  // Builds the directories, returning what was written on standard output.
  std::string build(const std::string& base, int language_id) {
    testing::internal::CaptureStdout();
    tevbind::build_directories(base.c_str(), language_id);
    return testing::internal::GetCapturedStdout();
  }
  void expect_dirs(const std::string& text, const std::string& menus) {
    EXPECT_EQ(std::string(tev_text_dir()), text);
    EXPECT_EQ(std::string(tev_menus_dir()), menus);
  }

  // Its own per process and test: the presets' tests may run at the same time.
  fs::path root_ =
      fs::path(testing::TempDir()) / ("tevkit-long-" + std::to_string(getpid()) + "-" +
                                      testing::UnitTest::GetInstance()->current_test_info()->name());
};

// "\text\usascii" is 13 bytes after the base.
TEST_F(LongBase, TextDirectoryThatJustFitsIsUsedSilently) {
  const std::string base = make_base(text_max - 13, {"usascii"});
  EXPECT_EQ(build(base, 0), "");
  expect_dirs(base + "\\text\\usascii", base + "\\text\\usascii\\menus");
}

TEST_F(LongBase, TextDirectoryOneByteTooLongIsNamed) {
  const std::string base = make_base(text_max - 12, {"usascii"});
  EXPECT_EQ(build(base, 0), line("text", text_max, base + "\\text\\usascii"));
  expect_dirs(base + "\\text", base + "\\text\\menus");
}

// The language's directory does not fit, the usascii one does: that one is
// used, and the line says why the language's was not.
TEST_F(LongBase, LanguageDirectoryTooLongFallsBackWithItsName) {
  const std::string base = make_base(text_max - 13, {"usascii", "japanese"});
  EXPECT_EQ(build(base, 1), line("text", text_max, base + "\\text\\japanese"));
  expect_dirs(base + "\\text\\usascii", base + "\\text\\usascii\\menus");
}

// However many directories do not fit, one line: the first one.
TEST_F(LongBase, OneLineWhateverDoesNotFit) {
  for (std::size_t length : {text_max - 4, menus_max - 10, menus_max, std::size_t{1000}}) {
    const std::string base(length, 'b');
    EXPECT_EQ(build(base, 3), line("text", text_max, base + "\\text\\german")) << length;
  }
  const std::string just_menus(menus_max - 11, 'b');  // "\text" too long, "\text\menus" just fits
  build(just_menus, 0);
  expect_dirs("", just_menus + "\\text\\menus");
  const std::string neither(menus_max - 10, 'b');
  build(neither, 0);
  expect_dirs("", "");
}

// Through the host's start-up call, as a plug-in sees it.
TEST_F(LongBase, ThroughTheHandshake) {
  const std::string base = make_base(text_max - 12, {"usascii"});
  bindtest::app = {};
  bindtest::use_table(nullptr, 0);
  testing::internal::CaptureStdout();
  const int status =
      user_initialize_plus(0, 0, "21", "1999430", 0, nullptr, base.c_str(), 0, nullptr, 1, 0, nullptr, 0, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), line("text", text_max, base + "\\text\\usascii"));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(bindtest::app.initialize_calls, 1);
  expect_dirs(base + "\\text", base + "\\text\\menus");
}

}  // namespace
