// The sample plug-in end to end in the test host, on the host's built-in
// demo part: every button, as a person would use it through a session.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "run_host.h"
#include "sample_session.h"

using hosttest::expect_in_order;
using hosttest::read_file;
using hosttest::run_host;
using hosttest::write_file;
using samplehost::count;
using samplehost::run_session;

namespace {

namespace fs = std::filesystem;

// Runs the message buttons on good and wrong picks in one session: -ex1 needs no pick, while -ex2
// and -ex4 each get one fitting pick and one that is refused and makes the command return -1.
TEST(SampleInHost, MessagesWithValuesHighlightsAndWrongPicks) {
  std::string dir = hosttest::temp_dir("e2e_messages");
  tevtest::ChildResult r = run_session(dir,
                                       "menubar sample\n"
                                       "choose -ex1\n"
                                       "choose -ex2\npick E22\n"  // a rim of the hole: an arc of radius 5
                                       "choose -ex2\npick E1\n"   // a straight edge
                                       "invoke sample -ex4\npick F2\n"
                                       "invoke sample -ex4\npick F1\n"  // the plate is no hole
                                       "choose QUIT\n");
  ASSERT_TRUE(r.exited) << r.err;
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  // The expected lines are passed to expect_in_order in the order the session produces them, from
  // the -ex1 prompt to the host's closing "sample END".
  expect_in_order(r.out, {
                             "message: Highlighting every hole of the current model.",
                             "highlight: F2 (hole) in colour 8",
                             "menu: sample -ex1 returned 0",
                             "message: Select an arc or a circle.",
                             "pick: E22",
                             "message: Diameter: 10.000000",
                             "message: Value: 0.000000",
                             "message: Vector: (1.000000, 0.000000, 0.000000)",
                             "message: Value: 3.141593",
                             "message: Vector: (0.000000, 1.000000, 0.000000)",
                             "message: Arc centre: (30.000000, 40.000000, 10.000000)",
                             "menu: sample -ex2 returned 0",
                             "pick: E1",
                             "message: The selected edge is not an arc or a circle.",
                             "menu: sample -ex2 returned -1",
                             "message: Select a hole feature.",
                             "pick: F2",
                             "highlight: S1 (top face) in colour 8",
                             "highlight: S2 (bottom face) in colour 8",
                             "menu: sample -ex4 returned 0",
                             "pick: F1",
                             "message: The selected feature is not a hole.",
                             "menu: sample -ex4 returned -1",
                             "sample END",
                         });
  // Only the hole is highlighted by -ex1: one highlight between its prompt and its end.
  size_t from = r.out.find("Highlighting every hole"), to = r.out.find("menu: sample -ex1 returned");
  // from and to bound the -ex1 part of the transcript, so a highlight from -ex4 later on is not
  // counted here.
  EXPECT_EQ(count(r.out.substr(from, to - from), "highlight: "), 1u) << r.out;
}

// Three sessions share one directory: a cancel before any drawing, two drawings of S1 in a row,
// then a cancel after them; the file must change only on a completed pick.
TEST(SampleInHost, DrawingIsReplacedOnEveryRunAndACancelledPickLeavesIt) {
  std::string dir = hosttest::temp_dir("e2e_dxf");
  write_file(dir + "/demo.dxf", "an earlier drawing\n");
  tevtest::ChildResult r = run_session(dir, "menubar sample\nchoose -ex3\ncancel\nchoose QUIT\n");
  ASSERT_TRUE(r.exited && r.exit_code == 0) << r.out << r.err;
  EXPECT_NE(r.out.find("menu: sample -ex3 returned -1"), std::string::npos) << r.out;
  // The file written before the session must come back byte for byte.
  EXPECT_EQ(read_file(dir + "/demo.dxf"), "an earlier drawing\n") << "a cancelled pick touches no file";

  r = run_session(dir, "menubar sample\nchoose -ex3\npick S1\nchoose -ex3\npick S1\nchoose QUIT\n");
  ASSERT_TRUE(r.exited && r.exit_code == 0) << r.out << r.err;
  std::string dxf = read_file(dir + "/demo.dxf");
  // rfind with start 0 can only match at position 0, so this checks that the drawing begins with
  // the HEADER section.
  EXPECT_EQ(dxf.rfind("  0\nSECTION\n  2\nHEADER\n", 0), 0u) << dxf.substr(0, 200);
  // Two -ex3 runs but a single EOF marker show that the second run rewrote the file instead of
  // appending to it.
  EXPECT_EQ(count(dxf, "  0\nEOF\n"), 1u) << "the second run replaced the first";
  // "  0\nEOF\n" is 8 characters long, so a distance of 8 from the last marker to the end means
  // nothing follows it.
  EXPECT_EQ(dxf.size() - dxf.rfind("  0\nEOF\n"), 8u) << "the drawing ends with EOF";
  // The top face: four straight sides, the two arcs of the outline, the
  // two half circles of the hole; the spline edge is left out.
  EXPECT_EQ(count(dxf, "  0\nLINE\n"), 4u);
  // Two arcs come from the outline and two from the hole, whose circle is split into halves.
  EXPECT_EQ(count(dxf, "  0\nARC\n"), 4u);
  // In this group, code 10 carries the centre x, 20 y, 30 z and 40 the radius; the z is written as
  // 0.0.
  EXPECT_NE(dxf.find(" 10\n30.000000\n 20\n40.000000\n 30\n0.0\n 40\n5.000000\n"), std::string::npos)
      << "the hole's rim: centre (30, 40), radius 5";
  // Kept so the later cancelled run can be compared with this drawing.
  std::string first = dxf;

  r = run_session(dir, "menubar sample\nchoose -ex3\ncancel\nchoose QUIT\n");
  ASSERT_TRUE(r.exited && r.exit_code == 0) << r.out << r.err;
  EXPECT_EQ(read_file(dir + "/demo.dxf"), first) << "a cancelled pick leaves the earlier drawing as it was";
}

// Runs -ex5 on the top face S1 twice over a log that already holds "kept\n" and checks the log's
// lines and the drawn polylines.
TEST(SampleInHost, LogGrowsWithEveryRunInItsFormatAndTheDrawingIsMovedAlongTheNormal) {
  std::string dir = hosttest::temp_dir("e2e_log");
  write_file(dir + "/demo.log", "kept\n");
  tevtest::ChildResult r = run_session(dir, "menubar sample\ninvoke sample -ex5\npick S1\nchoose QUIT\n");
  ASSERT_TRUE(r.exited && r.exit_code == 0) << r.out << r.err;
  std::string once = read_file(dir + "/demo.log");
  // The prior content must still be the prefix, so the run appended to it.
  ASSERT_EQ(once.rfind("kept\n", 0), 0u) << "appended, never truncated";

  // Groups: 1 is the point index, 2 the axis (0 to 2), 3 the value with exactly six decimals; the
  // pattern matches the log's lines as they are written.
  const std::regex line_format(R"(Ponit \[(\d+)\]\[([012])\] = (-?\d+\.\d{6}))");
  // Skips the five characters of "kept\n" so only the run's own lines are parsed.
  std::istringstream lines(once.substr(5));
  std::string line;
  size_t n = 0, z_lines = 0;
  while (std::getline(lines, line)) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, line_format)) << line;
    // Axis 2 is z; every point of the top face has z 10.
    if (m[2] == "2") {
      EXPECT_EQ(m[3], "10.000000") << "the top face's points as the host gave them: " << line;
      ++z_lines;
    }
    ++n;
  }
  EXPECT_GT(n, 0u);
  // Each point gives one line per axis, so 3 lines per z line; for example 2 points give 6 lines,
  // of which 2 are z lines.
  EXPECT_EQ(n, 3 * z_lines);
  // The top face's normal is +Z: every polyline is drawn 2 above it.
  EXPECT_NE(r.out.find("draw: polyline 1 in colour 9 (drawing), 2 points from (0, 0, 12) to (80, 0, 12)"),
            std::string::npos)
      << r.out;
  // The log holds z 10 while each polyline starts at z 12, that is 10 plus the offset of 2 along
  // +Z; equal counts mean no polyline starts elsewhere.
  EXPECT_EQ(count(r.out, "draw: polyline "), count(r.out, ", 12) to ("));
  EXPECT_NE(r.out.find("all released through TevArrayFree"), std::string::npos) << r.out;

  r = run_session(dir, "menubar sample\ninvoke sample -ex5\npick S1\nchoose QUIT\n");
  ASSERT_TRUE(r.exited && r.exit_code == 0);
  std::string twice = read_file(dir + "/demo.log");
  // once.substr(5) is exactly what the first run added, so the second run must add the same again.
  EXPECT_EQ(twice, once + once.substr(5)) << "the second run appends the same lines";
}

// Two runs of the scripted demo session with tracing must print identical output, and every button
// must report 0.
TEST(SampleInHost, TheDemoSessionGivesTheSameTranscriptEveryTime) {
  std::string dir = hosttest::temp_dir("e2e_demo");
  std::vector<std::string> args = {"--base-dir",         TEVHOST_SAMPLE_BASE, "--script",
                                   TEVHOST_DEMO_SESSION, "--trace",           TEVHOST_SAMPLE_PLUGIN};
  tevtest::ChildResult first = run_host(args, dir);
  tevtest::ChildResult second = run_host(args, dir);
  ASSERT_TRUE(first.exited && second.exited);
  EXPECT_EQ(first.exit_code, 0) << first.out << first.err;
  EXPECT_EQ(first.out, second.out);
  // Every button ran.
  for (const char* button : {"-ex1", "-ex2", "-ex3", "-ex4", "-ex5"})
    EXPECT_NE(first.out.find(std::string("menu: sample ") + button + " returned 0"), std::string::npos)
        << button;
}

// Without --trace, the demo session's drawing file must equal the top face's drawing that
// samplehost gives.
TEST(SampleInHost, TheDemoSessionDrawsTheTopFaceTheSameInEveryBuild) {
  std::string dir = hosttest::temp_dir("e2e_demo_drawing");
  tevtest::ChildResult r = run_host(
      {"--base-dir", TEVHOST_SAMPLE_BASE, "--script", TEVHOST_DEMO_SESSION, TEVHOST_SAMPLE_PLUGIN}, dir);
  ASSERT_TRUE(r.exited && r.exit_code == 0) << r.out << r.err;
  EXPECT_EQ(read_file(dir + "/demo.dxf"), samplehost::top_face_drawing());
}

// A file the sample cannot write: the command returns -1 and the transcript
// says which file; what took the file's place is left as it was.
struct WriteFailureCase {
  const char* name;
  const char* button;
  const char* steps;  // running the button and its pick
  const char* file;
  // Writes to /dev/full fail with no space left; a directory at the path makes opening it as a
  // file fail.
  bool full_device;  // a link to /dev/full, else a directory
};

// Each of the two buttons that write a file meets each of the two ways of failing.
const WriteFailureCase kWriteFailureCases[] = {
    {"drawing_in_a_directory", "-ex3", "choose -ex3\npick S1\n", "demo.dxf", false},
    {"drawing_on_a_full_disk", "-ex3", "choose -ex3\npick S1\n", "demo.dxf", true},
    {"log_in_a_directory", "-ex5", "invoke sample -ex5\npick S1\n", "demo.log", false},
    {"log_on_a_full_disk", "-ex5", "invoke sample -ex5\npick S1\n", "demo.log", true},
};

// googletest calls PrintTo to show a parameter; only the case name is printed.
void PrintTo(const WriteFailureCase& c, std::ostream* out) { *out << c.name; }

class SampleWriteFailures : public testing::TestWithParam<WriteFailureCase> {};

TEST_P(SampleWriteFailures, ShowInTheTranscript) {
  const WriteFailureCase& c = GetParam();
  std::string dir = hosttest::temp_dir(std::string("e2e_") + c.name);
  std::string path = dir + "/" + c.file;
  // The obstacle is made before the session, so the sample finds it already in place.
  if (c.full_device) {
    fs::create_symlink("/dev/full", path);
  } else {
    fs::create_directory(path);
  }
  tevtest::ChildResult r = run_session(dir, std::string("menubar sample\n") + c.steps + "choose QUIT\n");
  ASSERT_TRUE(r.exited) << r.signal << r.err;
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  expect_in_order(r.out, {"message: Cannot write " + std::string(c.file) + ": the command was stopped.",
                          "menu: sample " + std::string(c.button) + " returned -1", "sample END"});
  // Exactly one failure message: the command stops at the first failed write.
  EXPECT_EQ(count(r.out, "message: Cannot write"), 1u) << r.out;
  // Even on a failed write, no host array may be left unreleased.
  EXPECT_EQ(r.out.find(" never released through TevArrayFree"), std::string::npos) << r.out;
  // The link or the empty directory must survive, since the sample must not replace or fill it.
  if (c.full_device) {
    EXPECT_EQ(fs::read_symlink(path), "/dev/full");
  } else {
    EXPECT_TRUE(fs::is_directory(path) && fs::is_empty(path));
  }
}

// The lambda gives each instance its case name as its test name.
INSTANTIATE_TEST_SUITE_P(SampleInHost, SampleWriteFailures, testing::ValuesIn(kWriteFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
