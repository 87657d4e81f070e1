// A plug-in that crashes does not take the host down: the host reports the
// callback, its arguments and the last host call, ends the session the
// usual way (the plug-in stopped, the picture written) and exits with its
// own status. The plug-in is tests/host/crash_plugin.cpp; each button of
// its menu fails another way.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "paths.h"
#include "support/expect.h"
#include "support/run_host.h"
#include "support/temp_dir.h"

using hosttest::plugin_path;
using tevtest::expect_in_order;

namespace {

constexpr int kCrashed = 7;

// Runs the crash plug-in with the steps, in a fresh directory, with the
// picture asked for.
struct CrashRun {
  tevtest::TempDir dir{"crash"};
  tevtest::ChildResult result;
  std::string picture;

  explicit CrashRun(const std::string& steps, std::vector<std::string> more = {}) {
    tevtest::write_file(dir / "s.txt", steps);
    std::vector<std::string> args = {
        "--base-dir", hosttest::source_dir() + "/crash_text", "--script", "s.txt", "--svg", "picture.svg"};
    args.insert(args.end(), more.begin(), more.end());
    args.push_back(plugin_path("crash_plugin"));
    result = tevtest::run_host(args, dir.path());
    picture = tevtest::read_file(dir / "picture.svg");
  }
};

// The environment variable the crash plug-in reads, for one test.
struct CrashAt {
  explicit CrashAt(const char* when) { setenv("CRASH_PLUGIN", when, 1); }
  ~CrashAt() { unsetenv("CRASH_PLUGIN"); }
};

struct CrashCase {
  const char* button;
  const char* fault;      // the report's first line holds this
  const char* last_call;  // the line about the last host call
};

TEST(HostGuard, ACrashInAButtonActionIsReportedAndTheSessionEndsCleanly) {
  const CrashCase cases[] = {
      {"null_write",
       "host: the plug-in crashed: SIGSEGV (a bad memory access at 0x0, near null) in the action of crash "
       "null_write (crash_plugin.so+0x",
       "host: the last host call: TevMenuProcess(\"\", &action_result), which made this call into the "
       "plug-in"},
      {"visit",
       "host: the plug-in crashed: SIGSEGV (a bad memory access at 0x0, near null) in the action of "
       "TevSolidFeatVisit (crash_plugin.so+0x",
       "host: the last host call: TevSolidFeatVisit(model, crash_plugin.so+0x"},
      {"divide", "host: the plug-in crashed: SIGFPE (an arithmetic fault, such as a division by zero)",
       "host: the last host call: TevMenuProcess("},
      {"trap", "host: the plug-in crashed: SIGILL (an illegal instruction)",
       "host: the last host call: TevMenuProcess("},
      {"abort", "host: the plug-in crashed: SIGABRT (abort was called)",
       "host: the last host call: TevMenuProcess("},
      {"throw",
       "host: the plug-in crashed: a C++ exception (the crash plug-in threw) in the action of crash throw",
       "host: the last host call: TevMenuProcess("},
      {"overflow", "host: the plug-in crashed: SIGSEGV (a bad memory access) in the action of crash overflow",
       "host: the last host call: TevMenuProcess("},
      {"bad_pointer", "host: the plug-in crashed: SIGSEGV (a bad memory access at 0x10, near null)",
       "host: the fault came inside the host call TevMessageDisplay(...), at what the plug-in passed to it"},
  };
  for (const CrashCase& c : cases) {
    SCOPED_TRACE(c.button);
    CrashRun run("menubar crash\nchoose " + std::string(c.button) + "\nchoose QUIT\n");
    const tevtest::ChildResult& r = run.result;
    ASSERT_TRUE(r.exited) << "the host itself must not die: signal " << r.signal << "\n" << r.out << r.err;
    EXPECT_EQ(r.exit_code, kCrashed) << r.out << r.err;
    expect_in_order(r.out, {
                               c.fault,
                               c.last_call,
                               "host: the plug-in is not called again but for its shutdown; the session ends",
                               "menu: crash is left; the session has ended",
                               "crash: the menu returned",
                               "host: shutdown: calling user_terminate_plus",
                               "crash END",
                               "host: user_terminate_plus returned",
                               "host: wrote the picture \"picture.svg\"",
                           });
    EXPECT_EQ(r.out.find("step: choose QUIT"), std::string::npos) << "no step after the crash";
    EXPECT_NE(r.err.find("tevhost: the plug-in crashed in "), std::string::npos) << r.err;
    EXPECT_EQ(run.picture.substr(run.picture.size() - 7), "</svg>\n") << "the picture is written whole";
  }
}

TEST(HostGuard, PointsTheHostCannotReadAreRefusedWithANote) {
  CrashRun run("menubar crash\nchoose bad_pointer\n");
  EXPECT_NE(
      run.result.out.find("note: TevGraphicsPolylineDraw: the 5 points are not all in memory the host can "
                          "read; nothing drawn\n"),
      std::string::npos)
      << run.result.out;
  EXPECT_EQ(run.result.out.find("draw: polyline"), std::string::npos);
}

TEST(HostGuard, ACrashInAVisitCallbackNamesItsArguments) {
  CrashRun run("menubar crash\nchoose visit\n");
  EXPECT_EQ(run.result.exit_code, kCrashed);
  EXPECT_NE(run.result.out.find("), called with &{1, 1, model} F1, 0, null\n"), std::string::npos)
      << run.result.out;
}

TEST(HostGuard, ACrashAtStartUpEndsTheRunWithoutAShutdown) {
  CrashAt at("start");
  CrashRun run("menubar crash\n");
  const tevtest::ChildResult& r = run.result;
  ASSERT_TRUE(r.exited) << r.out << r.err;
  EXPECT_EQ(r.exit_code, kCrashed) << r.out << r.err;
  expect_in_order(r.out, {
                             "host: the plug-in crashed: SIGSEGV (a bad memory access at 0x0, near null) in "
                             "user_initialize_plus, called with 0, 0, \"21\", \"1999430\"",
                             "host: the last host call: tevdev_pass_version_info(211999430) -> 1",
                             "host: wrote the picture \"picture.svg\"",
                         });
  EXPECT_EQ(r.out.find("user_terminate_plus"), std::string::npos)
      << "a plug-in that never started is not stopped";
  EXPECT_EQ(r.out.find("step:"), std::string::npos);
  EXPECT_FALSE(run.picture.empty());
}

TEST(HostGuard, ASecondCrashAtShutdownIsReportedToo) {
  CrashAt at("end");
  CrashRun run("menubar crash\nchoose null_write\n");
  const tevtest::ChildResult& r = run.result;
  ASSERT_TRUE(r.exited) << r.out << r.err;
  EXPECT_EQ(r.exit_code, kCrashed);
  expect_in_order(r.out,
                  {
                      "host: the plug-in crashed: SIGSEGV",
                      "host: shutdown: calling user_terminate_plus",
                      "host: the plug-in crashed again: SIGSEGV (a bad memory access at 0x0, near null) in "
                      "user_terminate_plus",
                      "host: user_terminate_plus returned -1",
                      "host: wrote the picture",
                  });
}

TEST(HostGuard, AFaultWhileTheReportIsWrittenEndsTheHostAtOnce) {
  // The plug-in spoils the host's standard output, then crashes: the report
  // itself faults. The host must end, not hang or loop.
  CrashRun run("menubar crash\nchoose wreck_output\n");
  const tevtest::ChildResult& r = run.result;
  ASSERT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.err;
  EXPECT_EQ(r.exit_code, kCrashed);
  EXPECT_NE(r.err.find("tevhost: another fault while reporting a fault of the plug-in; the host ends here"),
            std::string::npos)
      << r.err;
}

TEST(HostGuard, TheLibrarysFatalStopStaysStatus2WithItsLines) {
  CrashRun run("menubar crash\nchoose fatal\n");
  const tevtest::ChildResult& r = run.result;
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.exit_code, 2);
  expect_in_order(r.out,
                  {"crash_plugin:  a fatal stop asked for\n", "Serious internal error; cannot continue.\n"});
  EXPECT_EQ(r.out.find("host: the plug-in crashed"), std::string::npos) << r.out;
}

TEST(HostGuard, AMessageAskingForMoreValuesThanTheCallPassedIsNoted) {
  // The message "Two" has two %f; the plug-in passes one value and, where
  // the second would be, a word that is no address.
  CrashRun run("menubar crash\nchoose short_values\nchoose QUIT\n");
  const tevtest::ChildResult& r = run.result;
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  expect_in_order(r.out, {"note: TevMessageDisplay: message \"Two\": value 2 (%f) is not an address the host "
                          "can read; the message may ask for more values than the call passed\n",
                          "message: Two: 1.500000 and %f\n", "menu: crash short_values returned -30\n"});
}

}  // namespace
