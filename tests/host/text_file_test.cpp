// Whole text files: what a write that cannot be done says, and that a
// written file reads back byte for byte.
#include "base/text_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace {

TEST(TextFile, AWriteThatCannotBeDoneSaysWhy) {
  tevtest::TempDir dir("text_file");
  struct Case {
    std::string path;
    const char* why;
  } cases[] = {
      {"/nonexistent/dir/picture.svg", "the file cannot be opened"},
      {dir.path(), "the file cannot be opened"},  // a directory
      {"/dev/full", "writing failed"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(tevhost::write_text_file(c.path, std::string(70000, 'x'), &why)) << c.path;
    EXPECT_EQ(why, c.why) << c.path;
  }
}

TEST(TextFile, WhatIsWrittenReadsBack) {
  tevtest::TempDir dir("text_file");
  const std::string path = dir / "t.txt";
  std::string text = "first\r\nsecond\n";
  text += std::string(1, '\0') + "\xff after a zero byte";
  std::string why, back;
  ASSERT_TRUE(tevhost::write_text_file(path, text, &why)) << why;
  ASSERT_TRUE(tevhost::read_text_file(path, &back, &why)) << why;
  EXPECT_EQ(back, text);
}

}  // namespace
