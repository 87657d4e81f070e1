// A long session in the test host: one host process runs every command of
// the sample hundreds of times over. The work of a command stays the same
// from run to run, no memory piles up, the files hold exactly what they
// should, and every array the host hands out comes back. The time taken is
// printed, never checked: the counts are what the test relies on.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "run_host.h"
#include "sample_session.h"

using hosttest::read_file;
using samplehost::run_session;
using samplehost::WatchReport;

namespace {

constexpr int kRounds = 400;

// One round: every command once, with its pick.
const char kRound[] =
    "choose -ex1\n"
    "choose -ex2\npick E22\n"
    "choose -ex3\npick S1\n"
    "invoke sample -ex4\npick F2\n"
    "invoke sample -ex5\npick S1\n";
constexpr int kRoundSteps = 9;
constexpr int kRoundCommands = 5;

std::string session(int rounds) {
  std::string script = "menubar sample\n";
  for (int i = 0; i < rounds; ++i) script += kRound;
  return script + "choose QUIT\n";
}

// The number of arrays the host reports it gave to the plug-in, when all
// came back; -1 otherwise.
long arrays_all_released(const std::string& transcript) {
  size_t at = transcript.find("host: ");
  for (; at != std::string::npos; at = transcript.find("host: ", at + 1)) {
    long n = -1;
    char rest[64] = {};
    if (std::sscanf(transcript.c_str() + at, "host: %ld arrays given to the plug-in, %63[^\n]", &n, rest) ==
        2)
      return std::string(rest) == "all released through TevArrayFree" ? n : -1;
  }
  return -1;
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  out.reserve(text.size() * static_cast<size_t>(times));
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(SampleSoak, EveryCommandHundredsOfTimesInOneHostProcess) {
  std::string dir = hosttest::temp_dir("soak");
  // One round on its own: what a round appends to the log and how many
  // arrays it takes.
  tevtest::ChildResult once = run_session(dir, session(1), samplehost::failinject_plugin());
  ASSERT_TRUE(once.exited && once.exit_code == 0) << once.out << once.err;
  const std::string round_log = read_file(dir + "/demo.log");
  ASSERT_FALSE(round_log.empty());
  const long round_arrays = arrays_all_released(once.out);
  ASSERT_GT(round_arrays, 0) << once.out;
  std::filesystem::remove(dir + "/demo.log");

  auto start = std::chrono::steady_clock::now();
  tevtest::ChildResult r = run_session(dir, session(kRounds), samplehost::failinject_plugin());
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::cout << "soak: " << kRounds * kRoundSteps << " steps in " << took.count() << " s\n";
  ASSERT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.err;
  ASSERT_EQ(r.exit_code, 0) << r.err;

  // Every command ran every round, and returned 0 every time.
  std::vector<std::string> results = samplehost::command_results(r.out);
  ASSERT_EQ(results.size(), static_cast<size_t>(kRounds * kRoundCommands));
  for (const std::string& result : results)
    ASSERT_NE(result.find(" returned 0"), std::string::npos) << result;

  // The same work every run; after every run of every command no more
  // blocks live than the library keeps for good.
  WatchReport report = samplehost::watch_report(r.err);
  ASSERT_TRUE(report.complete && report.chain_sound) << r.err;
  const long lasting = report.library_blocks + report.cpp_blocks;
  ASSERT_EQ(report.commands.size(), static_cast<size_t>(kRoundCommands)) << r.err;
  for (const auto& [button, c] : report.commands) {
    SCOPED_TRACE(button);
    EXPECT_EQ(c.runs, kRounds);
    EXPECT_EQ(c.requests.least, c.requests.most) << "heap requests differ from run to run";
    EXPECT_LE(c.requests.most, c.requests.first);
    EXPECT_EQ(c.blocks_after.least, lasting) << "blocks pile up";
    EXPECT_EQ(c.blocks_after.most, lasting) << "blocks pile up";
  }

  // The log holds every round's lines and nothing else; the drawing is the
  // last one, whole; every array came back.
  const std::string log = read_file(dir + "/demo.log");
  EXPECT_EQ(log.size(), round_log.size() * kRounds);
  EXPECT_TRUE(log == repeated(round_log, kRounds))
      << "the log is not the round's lines " << kRounds << " times";
  EXPECT_EQ(read_file(dir + "/demo.dxf"), samplehost::top_face_drawing());
  EXPECT_EQ(arrays_all_released(r.out), round_arrays * kRounds) << r.out.substr(r.out.size() - 500);
}

}  // namespace
