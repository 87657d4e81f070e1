// Out of memory in the sample's commands, in the test host: every heap
// request of a session's commands -- the plug-in's own C++ allocations and
// the client library's heap -- is failed in turn, one run each, until a
// run gets through without reaching the request to fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/expect.h"
#include "support/run_host.h"
#include "support/temp_dir.h"
#include "sample_session.h"

using tevtest::read_file;
using tevtest::write_file;
using tevtest::count_of;
using samplehost::run_session;
using samplehost::WatchReport;

namespace {

// Every command; the drawing last, twice: first the top face, then the
// bottom face over it, so that a failure in the last run shows whether it
// left the top face's drawing as it was or emptied the file.
const char kSession[] =
    "menubar sample\n"
    "choose -ex1\n"
    "choose -ex2\npick E22\n"
    "invoke sample -ex4\npick F2\n"
    "invoke sample -ex5\npick S1\n"
    "choose -ex3\npick S1\n"
    "choose -ex3\npick S2\n"
    "choose QUIT\n";

const char kNoMemory[] = "message: Not enough memory: the command was stopped.";
const char kLibraryOutOfMemory[] = " Serious error - out of virtual memory. Starting recovery attempt.";

TEST(SampleOutOfMemory, EveryRequestOfTheCommandsFailsInTurnAndTheHostGoesOn) {
  tevtest::TempDir tmp("failinject");
  const std::string& dir = tmp.path();
  tevtest::ChildResult base = run_session(dir, kSession, samplehost::failinject_plugin());
  ASSERT_TRUE(base.exited && base.exit_code == 0) << base.out << base.err;
  WatchReport base_report = samplehost::watch_report(base.err);
  ASSERT_TRUE(base_report.complete && base_report.chain_sound) << base.err;
  ASSERT_EQ(base_report.failed, 0);
  ASSERT_GT(base_report.requests, 0);
  const std::vector<std::string> base_results = samplehost::command_results(base.out);
  ASSERT_EQ(base_results.size(), 6u) << base.out;
  const std::string bottom_face = read_file(dir + "/demo.dxf");
  ASSERT_FALSE(bottom_face.empty());
  const std::string top_face = samplehost::top_face_drawing();

  bool kept = false, emptied = false;
  int done_without = 0;
  long n = 1;
  for (;; ++n) {
    SCOPED_TRACE("request " + std::to_string(n) + " failed");
    write_file(dir + "/demo.dxf", "an earlier drawing\n");
    tevtest::ChildResult r = run_session(dir, kSession, samplehost::failinject_plugin(), n);
    ASSERT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.out << r.err;
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    WatchReport report = samplehost::watch_report(r.err);
    ASSERT_TRUE(report.complete) << r.err;
    if (report.failed == 0) break;  // the session's commands made fewer requests
    EXPECT_EQ(report.failed, n);

    // Nothing lost, nothing broken: the chain sound, as many blocks live
    // at the end as without the failure, every host array given back.
    EXPECT_TRUE(report.chain_sound) << r.err;
    EXPECT_EQ(report.library_blocks, base_report.library_blocks) << r.err;
    EXPECT_EQ(report.cpp_blocks, base_report.cpp_blocks) << r.err;
    EXPECT_NE(r.out.find("all released through TevArrayFree"), std::string::npos) << r.out;

    // The command that ran out says so and returns -1; every other command
    // returns what it returns without the failure.
    std::vector<std::string> results = samplehost::command_results(r.out);
    ASSERT_EQ(results.size(), base_results.size()) << r.out;
    size_t failed_command = results.size();
    for (size_t i = 0; i < results.size(); ++i) {
      if (results[i] == base_results[i]) continue;
      EXPECT_EQ(failed_command, results.size()) << "a second command changed: " << results[i];
      failed_command = i;
      EXPECT_NE(results[i].find(" returned -1"), std::string::npos) << results[i];
    }
    if (failed_command == results.size()) {
      // A request the library could do without (a conversion table or a
      // code page it opens on first use, tried again later): at most the
      // memory manager's report, and the session as without the failure.
      EXPECT_EQ(count_of(r.out, kNoMemory), 0u) << r.out;
      EXPECT_LE(count_of(r.out, kLibraryOutOfMemory), 1u) << r.out;
      EXPECT_EQ(read_file(dir + "/demo.dxf"), bottom_face);
      ++done_without;
      continue;
    }
    EXPECT_EQ(count_of(r.out, kNoMemory), 1u) << r.out;
    size_t told = r.out.find(kNoMemory);
    EXPECT_LT(told, r.out.find(results[failed_command])) << "told before the command returned";

    // The drawing: the bottom face's, unless the last run failed; then the
    // top face's drawing is left as it was when its own head could not be
    // built, or the unfinished drawing is emptied -- never a partial one.
    std::string drawing = read_file(dir + "/demo.dxf");
    if (failed_command + 1 < results.size()) {
      EXPECT_EQ(drawing, bottom_face);
    } else if (drawing.empty()) {
      emptied = true;
    } else {
      EXPECT_EQ(drawing, top_face) << "a partial drawing is left";
      kept = true;
    }
  }
  EXPECT_EQ(n, base_report.requests + 1) << "the loop ends where the requests end";
  EXPECT_TRUE(kept) << "no failure before the head of the last drawing";
  EXPECT_TRUE(emptied) << "no failure after the head of the last drawing";
  EXPECT_LT(done_without, n / 2) << "most failed requests stop a command";
}

}  // namespace
