// Session scripts: the steps a line can hold, and what a bad line says.
#include "user/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tevhost::Step;
using tevhost::StepKind;

namespace {

// A line that must parse, and the Step fields it must give. Fields the step does not use are
// expected to be empty strings.
struct GoodLine {
  const char* line;
  StepKind kind;
  const char* menu;
  const char* button;
  const char* item;
};

// A one-word menubar puts its word in button and leaves menu empty. Leading and trailing blanks,
// tabs, a trailing CR and "#" comments are ignored. Blank or comment-only lines give kNone.
TEST(ScriptStep, ReadsEveryKindOfStep) {
  const GoodLine cases[] = {
      {"menubar sample", StepKind::kMenubar, "", "sample", ""},
      {"menubar tMenuBar sample", StepKind::kMenubar, "tMenuBar", "sample", ""},
      {"  choose\t-ex1  ", StepKind::kChoose, "", "-ex1", ""},
      {"invoke sample -ex4", StepKind::kInvoke, "sample", "-ex4", ""},
      {"pick E7 # the arc", StepKind::kPick, "", "", "E7"},
      {"cancel\r", StepKind::kCancel, "", "", ""},
      {"show", StepKind::kShow, "", "", ""},
      {"quit", StepKind::kQuit, "", "", ""},
      {"", StepKind::kNone, "", "", ""},
      {"   # only a comment", StepKind::kNone, "", "", ""},
  };
  for (const GoodLine& c : cases) {
    SCOPED_TRACE(c.line);
    Step step;
    std::string error;
    ASSERT_TRUE(tevhost::parse_step(c.line, &step, &error)) << error;
    EXPECT_EQ(step.kind, c.kind);
    EXPECT_EQ(step.menu, c.menu);
    EXPECT_EQ(step.button, c.button);
    EXPECT_EQ(step.item, c.item);
  }
  // A step written back reads the same.
  Step step;
  std::string error;
  ASSERT_TRUE(tevhost::parse_step("menubar tMenuBar sample", &step, &error));
  // text() writes the menu word back because the line named one.
  EXPECT_EQ(step.text(), "menubar tMenuBar sample");
}

// A line that must be refused, and a piece that its error message must contain.
struct BadLine {
  const char* line;
  const char* error;
};

TEST(ScriptStep, BadLinesSayWhatWasExpected) {
  // "pick " plus kMaxScriptLine E's is five bytes over the limit. The message expected below
  // states the limit as 1024.
  const std::string overlong = "pick " + std::string(tevhost::kMaxScriptLine, 'E');
  const BadLine cases[] = {
      {"chose -ex1", "unknown step \"chose\"; expected menubar, choose, invoke, pick, cancel, show, quit or stub"},
      {"Choose -ex1", "unknown step \"Choose\""},
      {"choose", "too few words for choose; expected choose BUTTON"},
      {"choose -ex1 -ex2", "too many words for choose; expected choose BUTTON"},
      {"invoke -ex4", "too few words for invoke; expected invoke MENU BUTTON"},
      {"menubar", "too few words for menubar; expected menubar BUTTON or menubar MENU BUTTON"},
      {"menubar a b c", "too many words for menubar"},
      {"pick", "too few words for pick; expected pick NAME"},
      {"cancel now", "too many words for cancel; expected cancel"},
      {"quit please", "too many words for quit; expected quit"},
      {"pick E\x01", "a control character in the line"},
      {overlong.c_str(), "the line is longer than 1024 bytes"},
  };
  // "Choose" is refused, so step words are case-sensitive. A byte 0x01 inside a word is refused
  // even though the word count is right.
  for (const BadLine& c : cases) {
    SCOPED_TRACE(c.line);
    Step step;
    std::string error;
    EXPECT_FALSE(tevhost::parse_step(c.line, &step, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(Script, TheLongestLineCountsTheLineNotItsEnd) {
  // "pick " and a name that fills the line to exactly the limit.
  const std::string longest = "pick " + std::string(tevhost::kMaxScriptLine - 5, 'E');
  for (const char* end : {"\n", "\r\n"}) {
    SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
    std::vector<Step> steps;
    std::string error;
    EXPECT_TRUE(tevhost::parse_script("menubar sample\n" + longest + end + "quit" + end, &steps, &error))
        << error;
    // The three steps are menubar, pick and quit; the 1024-byte line is the middle one.
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[1].item.size(), tevhost::kMaxScriptLine - 5);
    EXPECT_FALSE(tevhost::parse_script(longest + "E" + end, &steps, &error));
    EXPECT_EQ(error, "script:1: the line is longer than 1024 bytes");
  }
}

TEST(Script, NumbersStepsByLineAndStopsAtTheFirstBadLine) {
  std::vector<Step> steps;
  std::string error;
  ASSERT_TRUE(tevhost::parse_script("# demo\n\nmenubar sample\r\nchoose -ex1\npick E7", &steps, &error))
      << error;
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].line, 3);
  EXPECT_EQ(steps[1].line, 4);
  EXPECT_EQ(steps[2].line, 5);

  EXPECT_FALSE(tevhost::parse_script("menubar sample\n# fine\nchoose\nbogus\n", &steps, &error));
  EXPECT_EQ(error, "script:3: too few words for choose; expected choose BUTTON");
}

}  // namespace
