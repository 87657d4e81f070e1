// A plug-in that crashes does not take the host down: the host reports the
// callback, its arguments and the last host call, ends the session the
// usual way (the plug-in stopped, the picture written) and exits with its
// own status. The plug-in is tests/host/crash_plugin.cpp; each button of
// its menu fails another way.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <cstring>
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
  bool watched = false;   // run with the watchdog (--timeout 3)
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
      {"breakpoint", "host: the plug-in crashed: SIGTRAP (a breakpoint) in the action of crash breakpoint",
       "host: the last host call: TevMenuProcess("},
      {"bad_system_call", "host: the plug-in crashed: SIGSYS (a bad system call) in the action of crash",
       "host: the last host call: TevMenuProcess("},
      {"file_too_large", "host: the plug-in crashed: SIGXFSZ (a file grew beyond the size limit) in the action",
       "host: the last host call: TevMenuProcess("},
      // A plug-in that ends the process ends only its call.
      {"exit", "host: the plug-in ended the process (exit 0) in the action of crash exit (crash_plugin.so+0x",
       "host: the last host call: TevMenuProcess("},
      {"exit3", "host: the plug-in ended the process (exit 3) in the action of crash exit3",
       "host: the last host call: TevMenuProcess("},
      // One that does not return is broken off by the watchdog.
      {"loop",
       "host: the plug-in did not return: no return within 3 seconds (--timeout) in the action of crash loop "
       "(crash_plugin.so+0x",
       "host: the last host call: TevMenuProcess(", true},
      // One that calls the host for ever: broken off as that call returns.
      {"busy",
       "host: the plug-in did not return: no return within 3 seconds (--timeout) in the action of crash busy",
       "host: the last host call: TevMdlCurrentGet(&model) -> 0", true},
  };
  for (const CrashCase& c : cases) {
    SCOPED_TRACE(c.button);
    std::vector<std::string> watchdog;
    if (c.watched) watchdog = {"--timeout", "3"};
    CrashRun run("menubar crash\nchoose " + std::string(c.button) + "\nchoose QUIT\n", watchdog);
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
    EXPECT_TRUE(r.err.find("tevhost: the plug-in crashed in ") != std::string::npos ||
                r.err.find("tevhost: the plug-in ended the process in ") != std::string::npos)
        << r.err;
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
                             "host: the plug-in is not called again; the session ends",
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
                      // Its last host call was made in the session, not in this callback.
                      "host: no host call in this callback",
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

TEST(HostGuard, AStrayValueWordIntoThePluginsStackIsReadPastTheSanitizer) {
  // What the second value is depends on the build; that the host reads
  // it, shows the message and goes on does not.
  CrashRun run("menubar crash\nchoose stray_values\nchoose QUIT\n");
  const tevtest::ChildResult& r = run.result;
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  expect_in_order(r.out, {"message: Two: 1.500000 and ", "menu: crash stray_values returned", "menu: crash QUIT"});
}

// The line of the text that begins with the prefix, or "" when none does.
std::string line_starting(const std::string& text, const std::string& prefix) {
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (text.compare(at, prefix.size(), prefix) == 0) return text.substr(at, end - at);
    at = end + 1;
  }
  return {};
}

TEST(HostGuard, TheReportNamesTheFaultingInstructionAndItsFunction) {
  struct Case {
    const char* button;
    const char* line;      // the line that begins so
    const char* function;  // ends so: the function of the plug-in's symbols
  };
  const Case cases[] = {
      {"overflow", "host: the fault is at crash_plugin.so+0x", " (recurse)"},
      {"divide", "host: the fault is at crash_plugin.so+0x", " (divide_action)"},
      {"exit", "host: exit was called at crash_plugin.so+0x", " (exit_action)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    CrashRun run("menubar crash\nchoose " + std::string(c.button) + "\n");
    const std::string line = line_starting(run.result.out, c.line);
    ASSERT_FALSE(line.empty()) << run.result.out;
    EXPECT_EQ(line.substr(line.size() - std::strlen(c.function)), c.function) << line;
  }
}

TEST(HostGuard, WhereTheHostCannotGoOnItReportsWithoutAllocatingAndEnds) {
  // After the C library stopped the process on a heap it found corrupt
  // (with a thread running, it holds its lock), or after a fault on a
  // thread of the plug-in, the report is all that is written; what the
  // transcript held reaches standard output even when it was kept for
  // --record.
  struct Case {
    const char* button;
    const char* report;
  };
  const Case cases[] = {
      {"heap",
       "host: the plug-in crashed: SIGABRT (abort was called) by the C library itself (a heap it found "
       "corrupt, or a failed check) in the action of crash heap (crash_plugin.so+0x"},
      {"thread_fault",
       "host: the plug-in crashed: SIGSEGV (a bad memory access at 0x0, near null) in a thread of the plug-in, "
       "at crash_plugin.so+0x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer's allocator finds the block handed back twice first.
    if (std::strcmp(c.button, "heap") == 0) continue;
#endif
    CrashRun run("menubar crash\nchoose " + std::string(c.button) + "\nchoose QUIT\n", {"--record", "r.txt"});
    const tevtest::ChildResult& r = run.result;
    ASSERT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.out << r.err;
    EXPECT_EQ(r.exit_code, kCrashed) << r.out << r.err;
    expect_in_order(r.out, {"host: start-up succeeded", "menu: crash " + std::string(c.button) + " chosen",
                            c.report, "host: the host cannot go on; it ends here\n"});
    EXPECT_EQ(r.out.find("step: choose QUIT"), std::string::npos);
    EXPECT_NE(r.err.find(std::string("tevhost: ") + (c.report + 6)), std::string::npos) << r.err;
  }
}

TEST(HostGuard, ThePluginsGlobalConstructorsAndDestructorsRunUnderTheGuard) {
  struct Case {
    const char* when;
    int status;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"construct",
       kCrashed,
       {"host: the plug-in crashed: SIGSEGV (a bad memory access at 0x0, near null) in the plug-in's global "
        "constructors, as it is loaded",
        "host: the last host call: none", "host: the plug-in is not called again; the session ends",
        "host: wrote the picture"}},
      {"construct_throw",
       kCrashed,
       {"host: the plug-in crashed: SIGABRT (abort was called) in the plug-in's global constructors, as it is "
        "loaded",
        "host: wrote the picture"}},
      // A global that calls the host in its destructor: the session is over.
      {"destruct",
       0,
       {"host: user_terminate_plus returned", "note: TevArrayFree is called after the session ended; refused",
        "crash: the destructor asked the host: -1", "host: wrote the picture"}},
      // An exit-time function that faults as the process ends: the run
      // was settled before it.
      {"exit_time_fault",
       kCrashed,
       {"host: user_terminate_plus returned", "host: wrote the picture",
        "host: the plug-in crashed: SIGSEGV (a bad memory access at 0x0, near null) in its exit-time code as the "
        "process ends, at crash_plugin.so+0x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    CrashAt at(c.when);
    CrashRun run("menubar crash\nchoose QUIT\n");
    const tevtest::ChildResult& r = run.result;
    ASSERT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.out << r.err;
    EXPECT_EQ(r.exit_code, c.status) << r.out << r.err;
    expect_in_order(r.out, c.lines);
    // A plug-in whose constructors crashed is never started.
    if (std::strncmp(c.when, "construct", 9) == 0) {
      EXPECT_EQ(r.out.find("user_initialize_plus"), std::string::npos);
    }
  }
}

TEST(HostGuard, CallsIntoThePluginNestedWithoutEndAreRefusedBeyondALimit) {
  CrashRun run("menubar crash\nchoose recurse\nchoose QUIT\n");
  const tevtest::ChildResult& r = run.result;
  ASSERT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.err;
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  expect_in_order(r.out, {"note: action of TevSolidFeatVisit is not called: the calls into the plug-in are "
                          "nested 64 deep, through host calls that call back; the host refuses to go deeper\n",
                          "crash: the endless visit returned -1\n", "menu: crash QUIT chosen",
                          "host: wrote the picture"});
}

TEST(HostGuard, ARunWhoseCallEndedTheProcessIsRecordedAndCompared) {
  // --record writes the whole transcript; --expect compares it (the same
  // run: no difference) and the run still ends as after a crash.
  CrashRun recorded("menubar crash\nchoose exit\n", {"--record", "r.txt"});
  EXPECT_EQ(recorded.result.exit_code, kCrashed) << recorded.result.err;
  const std::string transcript = tevtest::read_file(recorded.dir / "r.txt");
  expect_in_order(transcript, {"host: the plug-in ended the process (exit 0)", "host: shutdown: calling",
                               "host: wrote the picture"});
  tevtest::TempDir other{"crash_expect"};
  tevtest::write_file(other / "e.txt", transcript);
  CrashRun same("menubar crash\nchoose exit\n", {"--expect", (other / "e.txt")});
  EXPECT_EQ(same.result.exit_code, kCrashed);
  EXPECT_EQ(same.result.err.find("differs"), std::string::npos) << same.result.err;
  tevtest::write_file(other / "e.txt", "host: another run\n");
  CrashRun differs("menubar crash\nchoose exit\n", {"--expect", (other / "e.txt")});
  EXPECT_EQ(differs.result.exit_code, kCrashed);
  EXPECT_NE(differs.result.err.find("the transcript differs from"), std::string::npos) << differs.result.err;
}

TEST(HostGuard, ASecondCtrlCOrSigtermNamesTheCallThatRuns) {
  tevtest::TempDir dir{"crash_signal"};
  tevtest::write_file(dir / "s.txt", "menubar crash\nchoose loop\n");
  const std::vector<std::string> args = {"--base-dir", hosttest::source_dir() + "/crash_text", "--script", "s.txt",
                                         plugin_path("crash_plugin")};
  {
    tevtest::RunningHost host(args, dir.path());
    ASSERT_TRUE(host.wait_for("menu: crash loop chosen; its action runs\n", 60)) << host.finish().out;
    host.signal(SIGINT);
    host.wait_for("never printed", 1);  // the first is taken before the second comes
    host.signal(SIGINT);
    tevtest::ChildResult r = host.finish();
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(r.signal, SIGINT);
    EXPECT_NE(r.out.find("host: interrupted a second time (Ctrl-C) while the plug-in ran the action of crash loop"),
              std::string::npos)
        << r.out;
  }
  {
    // The transcript kept for --record reaches standard output.
    std::vector<std::string> recorded = args;
    recorded.insert(recorded.begin(), {"--record", "r.txt"});
    tevtest::RunningHost host(recorded, dir.path());
    host.wait_for("never printed", 6);  // start-up done, the loop running
    host.signal(SIGTERM);
    tevtest::ChildResult r = host.finish();
    EXPECT_EQ(r.signal, SIGTERM);
    expect_in_order(r.out, {"host: loaded plug-in crash_plugin.so", "host: ended from outside (SIGTERM)"});
  }
}

}  // namespace
