// Sessions of the host program with the sample plug-in: scripts, the
// terminal, and transcripts that are the same in every run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paths.h"
#include "support/expect.h"
#include "support/run_host.h"
#include "support/temp_dir.h"

using tevtest::expect_in_order;
using tevtest::run_host;

namespace {

// The extra arguments go before "--base-dir", so the plug-in path always stays last. For example,
// {"--script", "s.txt"} gives --script s.txt --base-dir BASE PLUGIN.
std::vector<std::string> sample_args(std::vector<std::string> more) {
  std::vector<std::string> args = {"--base-dir", TEVHOST_SAMPLE_BASE, TEVHOST_SAMPLE_PLUGIN};
  args.insert(args.begin(), more.begin(), more.end());
  return args;
}

// "show" lists the menu. -ex4 is inactive, so choosing it is refused but the session goes on. -ex1
// runs, and QUIT closes the menu and ends the session.
constexpr char kMenuSession[] =
    "# the sample's menu, its buttons inactive and active\n"
    "menubar sample\n"
    "show\n"
    "choose -ex4\n"
    "choose -ex1\n"
    "choose QUIT\n";

TEST(HostSession, ScriptDrivesTheSampleMenu) {
  tevtest::TempDir dir("session_menu");
  tevtest::write_file(dir / "s.txt", kMenuSession);
  // The temp directory is the working directory, so the relative "s.txt" is found there.
  tevtest::ChildResult r = run_host(sample_args({"--script", "s.txt"}), dir.path());
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  expect_in_order(r.out,
                  {
                      "menu: menu-bar menu tMenuBar \"Sample\" added right of Help",
                      "menu: push button sample \"Sample menu...\" on tMenuBar runs command sampleaction",
                      "step: menubar sample",
                      "menu: push button sample runs command sampleaction",
                      "menu: menu sample read from sample.mnu (6 buttons)",
                      "menu: sample -ex4 deactivated",
                      "menu: sample -ex5 deactivated",
                      "-ex4 \"Hole neighbours\" (inactive), -ex5 \"Trace surface edges\" (inactive)",
                      "  4. -ex4  Hole neighbours  (inactive)",
                      "step: choose -ex4",
                      "menu: -ex4 of menu sample is inactive and cannot be chosen",
                      "step: choose -ex1",
                      "message: Highlighting every hole of the current model.",
                      "menu: sample -ex1 returned 0",
                      "step: choose QUIT",
                      "menu: menu sample deleted",
                      "menu: sample closes",
                      "menu: command sampleaction returned 0",
                      "sample END",
                  });
}

TEST(HostSession, TheSameSessionTwiceGivesTheSameTranscript) {
  tevtest::TempDir dir("session_twice");
  // The script adds an invoke and a cancel to the menu session, so the transcripts also cover a
  // cancelled pick.
  tevtest::write_file(dir / "s.txt", std::string(kMenuSession) + "invoke sample -ex5\ncancel\n");
  tevtest::ChildResult first = run_host(sample_args({"--trace", "--script", "s.txt"}), dir.path());
  tevtest::ChildResult second = run_host(sample_args({"--trace", "--script", "s.txt"}), dir.path());
  ASSERT_TRUE(first.exited && second.exited);
  EXPECT_EQ(first.exit_code, second.exit_code);
  // The non-empty check keeps two empty outputs from passing as equal.
  EXPECT_FALSE(first.out.empty());
  EXPECT_EQ(first.out, second.out);
  EXPECT_EQ(first.err, second.err);
}

struct BadScript {
  const char* what;
  const char* script;
  const char* error;
  bool started;  // whether the plug-in ran before the bad line was met
};

// Every bad script gives exit code 4. Lines that do not parse are reported before start-up, so the
// whole script is parsed first. Lines that parse but do not fit the session are met while it runs,
// and the plug-in is still stopped afterwards.
TEST(HostSession, ABadScriptLineNamesItsLineAndTheHostExitsNonZero) {
  const BadScript cases[] = {
      {"unknown step", "menubar sample\n\nchoos -ex1\n", "script:3: unknown step \"choos\"", false},
      {"missing word", "invoke sample\n", "script:1: too few words for invoke; expected invoke MENU BUTTON",
       false},
      {"no such push button", "menubar nothing\n",
       "script:1: no push button nothing (the menu bar has tMenuBar sample)", true},
      {"no such menu button", "menubar sample\nchoose -ex9\n",
       "script:2: no button -ex9 in menu sample (it has -ex1, -ex2, -ex3, -ex4, -ex5, QUIT)", true},
      {"choose with no menu open", "choose -ex1\n", "script:1: no menu is open to choose -ex1", true},
      {"pick when none is asked", "menubar sample\npick E1\n", "script:2: no pick is asked for", true},
      {"invoke an unknown menu", "invoke nomenu -ex1\n", "script:1: no menu nomenu is registered", true},
  };
  for (const BadScript& c : cases) {
    SCOPED_TRACE(c.what);
    tevtest::TempDir dir("session_bad");
    tevtest::write_file(dir / "s.txt", c.script);
    tevtest::ChildResult r = run_host(sample_args({"--script", "s.txt"}), dir.path());
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.exit_code, 4) << r.out << r.err;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("start-up succeeded") != std::string::npos, c.started) << r.out;
    if (c.started) {
      EXPECT_NE(r.out.find("sample END"), std::string::npos) << "the plug-in is stopped: " << r.out;
    }
  }
}

TEST(HostSession, ScriptThatCannotBeReadAndConflictingOptions) {
  tevtest::TempDir dir("session_options");
  tevtest::ChildResult r = run_host(sample_args({"--script", "missing.txt"}), dir.path());
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_NE(r.err.find("cannot read the session script missing.txt"), std::string::npos) << r.err;

  // A directory in the script's place is not read as an empty script.
  r = run_host(sample_args({"--script", "."}), dir.path());
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_NE(r.err.find("cannot read the session script ."), std::string::npos) << r.err;

  // --script together with --interactive is a wrong command line, so the host exits 64, not 4.
  r = run_host(sample_args({"--script", "x", "--interactive"}), dir.path());
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 64);
}

TEST(HostSession, ScriptFromStandardInput) {
  // "-" reads the script from standard input, which run_host's third argument supplies.
  tevtest::ChildResult r = run_host(sample_args({"--script", "-"}), tevtest::TempDir("session_stdin").path(),
                                    "menubar sample\nchoose QUIT\n");
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  expect_in_order(r.out, {"step: menubar sample", "step: choose QUIT", "menu: sample closes"});
}

// At the terminal, "help" lists the menu bar and the steps, and a number chooses by its place in
// the listing: 1 is the push button, 4 is -ex4 and 6 is QUIT. A mistyped step is reported and the
// session goes on, where a script would end with exit 4.
TEST(HostSession, APersonAtTheTerminalSeesTheMenusAndMayMistype) {
  tevtest::ChildResult r =
      run_host(sample_args({"--interactive"}), tevtest::TempDir("session_terminal").path(),
               "help\n1\nchose -ex1\n4\nchoose -ex1\n6\n");
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  expect_in_order(r.out, {
                             "menu bar: File | Edit | View | Tools | Help | Sample",
                             "  tMenuBar sample \"Sample menu...\" runs sampleaction",
                             "steps:",
                             "menu: push button sample runs command sampleaction",
                             "menu sample:",
                             "  5. -ex5  Trace surface edges  (inactive)",
                             "session: unknown step \"chose\"",
                             "menu: -ex4 of menu sample is inactive and cannot be chosen",
                             "message: Highlighting every hole of the current model.",
                             "menu: sample QUIT chosen",
                             "menu: sample closes",
                             "menu bar: ",
                             "sample END",
                         });
}

}  // namespace
