// The command line: what it refuses before anything starts, with its
// message and exit status; --version and --help; a picture of a model
// without a plug-in; --strict; recorded transcripts (--record, --expect);
// Ctrl-C at the terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "paths.h"
#include "support/expect.h"
#include "support/run_host.h"
#include "support/temp_dir.h"

using hosttest::plugin_path;
using tevtest::expect_in_order;
using tevtest::run_host;

namespace {

// The sample base directory as a string; it is passed as --base-dir and also built into the
// expected start-up and transcript lines, so both must use this one value.
std::string sample_base() { return TEVHOST_SAMPLE_BASE; }

// One command line the host must refuse: the arguments, the exit status it must end with, and a
// piece of text that must appear on standard error.
struct Refusal {
  const char* what;
  std::vector<std::string> args;  // "@" stands for the plug-in
  int status;
  const char* says;  // on standard error
};

// Each case runs in one shared temporary directory, so relative names such as big.json and
// a_directory.svg resolve against it.
TEST(HostRefusals, WhatCannotBeUsedIsRefusedBeforeAnythingStarts) {
  tevtest::TempDir dir("refusals");
  // A directory named like a picture, so --svg a_directory.svg meets a directory rather than a
  // missing path.
  dir.make("a_directory.svg");
  // 1e400 is beyond the range of a double, so the model file must be refused at parse time, with
  // its line, column and JSON path in the message.
  tevtest::write_file(
      dir / "big.json",
      R"({"features": [], "edges": [{"curve": "line", "from": [0, 1e400, 0], "to": [1, 0, 0]}],
                          "surfaces": []})");
  // -1e318 is a negative number whose size also exceeds the double range, the case on the negative
  // side of the limit.
  tevtest::write_file(
      dir / "small.json",
      R"({"features": [], "edges": [{"curve": "line", "from": [0, 0, 0], "to": [1, -1e318, 0]}],
                          "surfaces": []})");
  // In this table, unusable command-line values end with 64, unreadable inputs with 4, and outputs
  // that cannot be written with 5.
  const Refusal cases[] = {
      {"picture in a directory that is not there",
       {"--svg", "/nonexistent/dir/p.svg", "@"},
       5,
       "tevhost: cannot write the picture \"/nonexistent/dir/p.svg\": it cannot be made"},
      {"picture in the place of a directory",
       {"--svg", "a_directory.svg", "@"},
       5,
       "tevhost: cannot write the picture \"a_directory.svg\": it is a directory"},
      {"transcript to record where it cannot be written",
       {"--record", "/nonexistent/t.txt", "@"},
       5,
       "tevhost: cannot write the transcript to \"/nonexistent/t.txt\""},
      {"expected transcript that is not there",
       {"--expect", "missing.txt", "@"},
       4,
       "tevhost: cannot read the expected transcript missing.txt: no such file"},
      {"number too large in a model file",
       {"--model", "big.json", "@"},
       4,
       "big.json: line 1, column 58: at edges[0].from[1]: the number '1e400' is out of range"},
      {"number too small in a model file",
       {"--model", "small.json", "@"},
       4,
       "small.json: line 1, column 75: at edges[0].to[1]: the number '-1e318' is out of range"},
      {"language above 11",
       {"--language", "12", "@"},
       64,
       "--language needs a language id from 0 to 11, not 12"},
      {"language below 0",
       {"--language", "-1", "@"},
       64,
       "--language needs a language id from 0 to 11, not -1"},
      {"language not a number",
       {"--language=x", "@"},
       64,
       "--language needs a language id from 0 to 11, not x"},
      {"expect and record",
       {"--expect", "a", "--record", "b", "@"},
       64,
       "--expect and --record exclude each other"},
      {"a picture with no model and no plug-in", {"--svg", "p.svg"}, 64, "no plug-in given"},
      {"an option without a value given one", {"--strict=1", "@"}, 64, "tevhost: --strict takes no value"},
      {"an empty value after =", {"--script=", "@"}, 64, "tevhost: --script needs a file"},
  };
  // SCOPED_TRACE names the failing case in any assertion message below.
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args;
    // Only cases written with "@" get the raw plug-in; the no-plug-in case has none, so the host
    // must notice that it is missing.
    for (const std::string& a : c.args) args.push_back(a == "@" ? plugin_path("raw_plugin") : a);
    tevtest::ChildResult r = run_host(args, dir.path());
    // A child killed by a signal has no meaningful exit code, so this case stops here and the
    // error text is shown.
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.exit_code, c.status) << r.out << r.err;
    // Only a substring is checked, so extra text such as usage lines on standard error does not
    // fail the case.
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // The start-up line is printed only when a plug-in is started, so its absence shows each
    // refusal came first.
    EXPECT_EQ(r.out.find("start-up"), std::string::npos) << "nothing may be started: " << r.out;
  }
  // No case may leave a p.svg in the directory; a refusal must not create an empty picture.
  struct stat st {};
  EXPECT_NE(stat((dir / "p.svg").c_str(), &st), 0) << "no picture is left behind";
}

// rfind with position 0 only matches at the start, so this checks that the version line begins
// with "tevhost ".
TEST(HostOptions, VersionAndHelpWithTheExitStatuses) {
  tevtest::ChildResult r = run_host({"--version"});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out.rfind("tevhost ", 0), 0u) << r.out;

  r = run_host({"--help"});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0);
  // The help text must list both value forms, the options, and then the exit-status table in
  // order; the padded numbers match that table's column layout.
  expect_in_order(r.out, {"usage: tevhost", "--language 1", "--language=1", "--strict", "--expect FILE",
                          "--record FILE", "--version", "Exit statuses:", "   0  ", "   1  ", "   2  ",
                          "   3  ", "   4  ", "   5  ", "   6  ", "   7  ", "   8  ", "  64  "});
}

// The script file's name itself contains '=', so in --script=s=1.txt only the first '=' may split
// the option from its value.
TEST(HostOptions, AValueFollowsAsTheNextArgumentOrAfterEquals) {
  tevtest::TempDir dir("forms");
  tevtest::write_file(dir / "s=1.txt", "menubar sample\nchoose QUIT\n");
  // Both forms give the same language, base directory and script, so both runs must print the same
  // lines.
  const std::vector<std::string> forms[] = {
      {"--language", "3", "--base-dir", sample_base(), "--script", "s=1.txt"},
      {"--language=3", "--base-dir=" + sample_base(), "--script=s=1.txt"},
  };
  for (const std::vector<std::string>& form : forms) {
    SCOPED_TRACE(form[0]);
    std::vector<std::string> args = form;
    // The plug-in comes last, after every option.
    args.push_back(TEVHOST_SAMPLE_PLUGIN);
    tevtest::ChildResult r = run_host(args, dir.path());
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    // The base directory and the language in the start-up line show that each value reached the
    // host in both forms.
    expect_in_order(r.out,
                    {"host: start-up with version name \"21\", build code \"1999430\", base directory \"" +
                         sample_base() + "\", language 3",
                     "step: menubar sample", "step: choose QUIT"});
  }
}

// No plug-in is given: --model with --svg loads the model, draws it and exits 0.
TEST(HostOptions, APictureOfAModelNeedsNoPlugin) {
  tevtest::TempDir dir("preview");
  const std::string model = hosttest::source_dir() + "/models/square_plate.json";
  tevtest::ChildResult r = run_host({"--model", model, "--svg", "plate.svg"}, dir.path());
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  expect_in_order(r.out,
                  {"host: the current model is \"square plate\"", "host: wrote the picture \"plate.svg\""});
  // The picture's title carries the model's name, which confirms that the file was drawn from this
  // model.
  EXPECT_NE(tevtest::read_file(dir / "plate.svg").find("<title>tevhost: square plate</title>"),
            std::string::npos);

  // --dump-model prints the model and, with --svg, draws it as well.
  r = run_host({"--model", model, "--dump-model", "--svg", "dumped.svg"}, dir.path());
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Standard output must begin with the dumped model, so the dump comes before any host line.
  EXPECT_EQ(r.out.rfind("{\n  \"format\": \"tevhost-model\"", 0), 0u) << r.out;
  // The same model drawn with --dump-model must give byte-for-byte the same picture.
  EXPECT_EQ(tevtest::read_file(dir / "dumped.svg"), tevtest::read_file(dir / "plate.svg"));
}

// The same run is made twice: without --strict the notes are only printed; with --strict they turn
// the exit status into 6.
TEST(HostOptions, StrictMakesNotesFailTheRun) {
  tevtest::TempDir dir("strict");
  // A base directory without a text tree: every message and menu file is
  // missing, and the note names the directory.
  const std::vector<std::string> args = {"--base-dir", dir.path(), "--script", "-", TEVHOST_SAMPLE_PLUGIN};
  // With --script -, the steps are read from the input text handed to run_host.
  tevtest::ChildResult relaxed = run_host(args, dir.path(), "menubar sample\n");
  ASSERT_TRUE(relaxed.exited);
  EXPECT_EQ(relaxed.exit_code, 0) << relaxed.err;
  EXPECT_NE(relaxed.out.find("note: TevMenubarMenuAdd: the text directory \"" + dir.path() +
                             "/text\" does not exist"),
            std::string::npos)
      << relaxed.out;
  EXPECT_NE(relaxed.out.find("note: TevMenuFileRegister: the menus directory \"" + dir.path() +
                             "/text/menus\" does not exist"),
            std::string::npos)
      << relaxed.out;

  std::vector<std::string> strict = args;
  // --strict is put first; option order before the plug-in does not matter.
  strict.insert(strict.begin(), "--strict");
  tevtest::ChildResult r = run_host(strict, dir.path(), "menubar sample\n");
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 6) << r.out << r.err;
  // Only the end of the line is checked, so the number of notes in front of it may vary.
  EXPECT_NE(r.out.find(" notes; --strict fails the run\n"), std::string::npos) << r.out;

  // Without notes --strict changes nothing.
  r = run_host({"--strict", "--base-dir", sample_base(), TEVHOST_SAMPLE_PLUGIN}, dir.path());
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0) << r.out;
}

// One script is run three times: once recorded, once checked against that recording, and once
// against an altered copy.
TEST(HostTranscript, RecordedThenExpectedAndADifferenceShownAsADiff) {
  tevtest::TempDir dir("transcript");
  tevtest::write_file(dir / "s.txt", "menubar sample\nchoose -ex2\npick E22\nchoose QUIT\n");
  // Every session has the same arguments except the transcript option and its file, so any
  // difference comes from the transcript handling.
  auto session = [&](const char* option, const std::string& file) {
    return run_host({"--base-dir", sample_base(), "--script", "s.txt", "--svg", dir / "p.svg", option, file,
                     TEVHOST_SAMPLE_PLUGIN},
                    dir.path());
  };
  tevtest::ChildResult recorded = session("--record", "expected.txt");
  ASSERT_TRUE(recorded.exited);
  EXPECT_EQ(recorded.exit_code, 0) << recorded.err;
  std::string expected = tevtest::read_file(dir / "expected.txt");
  // What the run printed, the plug-in's own lines too, with the absolute
  // paths of this machine masked.
  EXPECT_NE(expected.find("message: Diameter: 10.000000\n"), std::string::npos) << expected;
  EXPECT_NE(expected.find("sample END \n"), std::string::npos);
  // Machine-specific paths are replaced by placeholders such as <base> and <svg>, so the recording
  // can be compared on another machine.
  EXPECT_NE(expected.find("base directory \"<base>\""), std::string::npos);
  EXPECT_NE(expected.find("host: wrote the picture \"<svg>\""), std::string::npos);
  EXPECT_EQ(expected.find(dir.path()), std::string::npos) << "no path of this machine";
  // Only the recorded file is masked; standard output keeps the real base directory.
  EXPECT_NE(recorded.out.find("base directory \"" + sample_base() + "\""), std::string::npos)
      << "standard output shows the run as it is";

  tevtest::ChildResult same = session("--expect", "expected.txt");
  ASSERT_TRUE(same.exited);
  EXPECT_EQ(same.exit_code, 0) << same.err;

  std::string changed = expected;
  // 19 is the length of "Diameter: 10.000000", so only the value changes, from 10 to 12.
  changed.replace(changed.find("Diameter: 10.000000"), 19, "Diameter: 12.000000");
  tevtest::write_file(dir / "changed.txt", changed);
  tevtest::ChildResult differs = session("--expect", "changed.txt");
  ASSERT_TRUE(differs.exited);
  // 8 is the status for a run whose transcript differs from the expected one.
  EXPECT_EQ(differs.exit_code, 8) << differs.err;
  // The difference is shown as a unified diff: the expected file as ---, this run as +++, a hunk
  // header, then the removed and added lines.
  expect_in_order(differs.err, {"tevhost: the transcript differs from \"changed.txt\":\n",
                                "--- changed.txt\n", "+++ this run\n", "@@ -", " @@\n",
                                "-message: Diameter: 12.000000\n", "+message: Diameter: 10.000000\n"});
  // Even when the comparison fails, standard output still shows the full run.
  EXPECT_NE(differs.out.find("message: Diameter: 10.000000"), std::string::npos) << "the transcript is shown";
}

// A failure before the run starts must report only its cause: no diff, no recording message, and
// recorded.txt left untouched.
TEST(HostTranscript, ASetUpErrorShowsItsCauseAloneAndLeavesTheRecordingAsItWas) {
  tevtest::TempDir dir("setup_errors");
  tevtest::write_file(dir / "recorded.txt", "the recorded transcript\n");
  struct SetUpError {
    const char* what;
    std::vector<std::string> args;
    std::string plugin;
    int status;
    const char* says;
  };
  const std::string sample = TEVHOST_SAMPLE_PLUGIN;
  // A plug-in that cannot be loaded ends with 3, and missing stubs or model files end with 4; the
  // last case checks that --record does not overwrite the file either.
  const SetUpError cases[] = {
      {"a stubs file that is not there",
       {"--expect", "recorded.txt", "--stubs", "missing.json"},
       sample,
       4,
       "missing.json"},
      {"a model file that is not there",
       {"--expect", "recorded.txt", "--model", "missing.json"},
       sample,
       4,
       "missing.json"},
      {"a plug-in that cannot be loaded",
       {"--expect", "recorded.txt"},
       "missing.so",
       3,
       "cannot load plug-in missing.so"},
      {"recording with a model file that is not there",
       {"--record", "recorded.txt", "--model", "missing.json"},
       sample,
       4,
       "missing.json"},
  };
  for (const SetUpError& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"--base-dir", sample_base()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // The plug-in is appended last, after the case's own options.
    args.push_back(c.plugin);
    tevtest::ChildResult r = run_host(args, dir.path());
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exit_code, c.status) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("differs"), std::string::npos) << "no diff of a run that never happened: " << r.err;
    EXPECT_EQ(r.err.find("recorded the transcript"), std::string::npos) << r.err;
    // The file keeps its original text whether the case used --expect or --record.
    EXPECT_EQ(tevtest::read_file(dir / "recorded.txt"), "the recorded transcript\n");
  }
}

TEST(HostTranscript, AStubsFileOutsideTheBaseDirectoryIsMasked) {
  tevtest::TempDir dir("stubs_masked");
  // The stub makes TevFeatureDelete return -9, and the recording must name that stub with the
  // file's path masked.
  tevtest::write_file(dir / "stubs.json", R"({"stubs": {"TevFeatureDelete": {"status": -9}}})");
  tevtest::ChildResult r = run_host({"--base-dir", sample_base(), "--stubs", dir / "stubs.json", "--record",
                                     "recorded.txt", TEVHOST_SAMPLE_PLUGIN},
                                    dir.path());
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string recorded = tevtest::read_file(dir / "recorded.txt");
  EXPECT_NE(recorded.find("stub: TevFeatureDelete returns -9 (<stubs>)"), std::string::npos) << recorded;
  // The stubs file lies in the temporary directory, outside the base, yet its path must still be
  // masked.
  EXPECT_EQ(recorded.find(dir.path()), std::string::npos) << "no path of this machine: " << recorded;
}

// With --interactive the host reads steps at the terminal, and SIGINT must lead to the same
// orderly end as running out of input.
TEST(HostTerminal, CtrlCEndsTheSessionAsTheEndOfInputDoes) {
  tevtest::TempDir dir("ctrl_c");
  tevtest::RunningHost host(
      {"--interactive", "--base-dir", sample_base(), "--svg", "p.svg", TEVHOST_SAMPLE_PLUGIN}, dir.path());
  // The host waits at the "> " prompt before any step is typed.
  ASSERT_TRUE(host.wait_for("> ")) << "the terminal asks for a step";
  host.type("menubar sample\n");
  // The signal is sent only after the menu and a fresh prompt appear, so it arrives while the host
  // waits for input.
  ASSERT_TRUE(host.wait_for("  6. QUIT  Quit\n> "));
  host.signal(SIGINT);
  ASSERT_TRUE(host.wait_for("host: wrote the picture \"p.svg\"", 60)) << host.finish().out;
  tevtest::ChildResult r = host.finish();
  // A normal exit, rather than death by SIGINT, shows the signal was handled; otherwise the signal
  // number is printed.
  ASSERT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // After the interruption the menu is left, user_terminate_plus is called, the plug-in ends, and
  // the picture is still written, in this order.
  expect_in_order(
      r.out, {"session: interrupted; the session ends as at the end of the steps",
              "menu: sample is left; the session has ended", "host: shutdown: calling user_terminate_plus",
              "sample END", "host: wrote the picture \"p.svg\""});
}

}  // namespace
