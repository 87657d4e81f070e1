/*
 * Checks the library's fatal stops and error reports by running each in a child process and
 * comparing its exit status or signal and its standard output. report_fatal and crash print their
 * lines and exit with status 2 unless ALLOW_CRASH is set, in which case the process aborts where
 * it failed. error_break and report_memory_error return to their caller. ALLOW_CRASH is read only
 * when the stop happens.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/resource.h>

#include "support/child.h"
#include "tev/tev_diag.h"

namespace {

// ALLOW_CRASH unset, or set to the given value; a crash leaves no core file.
void allow_crash(const char* value) {
  if (value == nullptr) {
    unsetenv("ALLOW_CRASH");
    return;
  }
  // A zero core limit keeps the expected abort from leaving a core file; it is set only on this
  // path because only then does the child abort.
  const rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  setenv("ALLOW_CRASH", value, 1);
}

TEST(FatalStop, PrintsItsLinesAndEndsWithStatus2) {
  struct Case {
    const char* name;
    std::function<void()> stop;
    const char* out;
  };
  const Case cases[] = {
      {"report_fatal", [] { report_fatal("XAR_COUNT", "invalid array"); },
       "XAR_COUNT:  invalid array\nSerious internal error; cannot continue.\n"},
      {"crash", [] { crash(); }, "Serious internal error; cannot continue.\n"},
      // Exit processing flushes what was still buffered.
      {"pending output", [] {
         std::printf("pending ");
         report_fatal("rlsmem", "memory chain is corrupt");
       },
       "pending rlsmem:  memory chain is corrupt\nSerious internal error; cannot continue.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto child = tevtest::run_in_child([&] {
      allow_crash(nullptr);
      // If a stop ever returned, "returned" would reach the output and the comparison with c.out
      // would fail.
      c.stop();
      std::printf("returned\n");
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.exit_code, 2);
    EXPECT_EQ(child.out, c.out);
  }
}

// With ALLOW_CRASH defined, whatever its value, the process ends abnormally
// where it failed (SIGABRT here) instead of exiting with status 2.
TEST(FatalStop, AllowCrashEndsAbnormallyAtThePointOfFailure) {
  // The empty string is included because only the variable's presence matters, not its value.
  for (const char* value : {"0", "1", ""}) {
    SCOPED_TRACE(testing::Message() << "ALLOW_CRASH=\"" << value << "\"");
    auto child = tevtest::run_in_child([&] {
      allow_crash(value);
      report_fatal("XAR_COUNT", "invalid array");
    });
    EXPECT_FALSE(child.exited);
    EXPECT_EQ(child.signal, SIGABRT);
    EXPECT_EQ(child.out, "XAR_COUNT:  invalid array\nAllowing crash: crash()\n");
  }
}

// ALLOW_CRASH is read at the stop itself, not earlier.
TEST(FatalStop, ReadsAllowCrashAtTheStop) {
  auto child = tevtest::run_in_child([] {
    allow_crash("1");
    // Both calls return even with ALLOW_CRASH set, so nothing stops here; the crash() below runs
    // with the variable unset and must exit with 2.
    error_break("Memory error.");
    report_memory_error("XAR_ALLOC", "out of memory");
    allow_crash(nullptr);
    crash();
  });
  EXPECT_TRUE(child.exited);
  EXPECT_EQ(child.exit_code, 2);
  EXPECT_EQ(child.out, "XAR_ALLOC:  out of memory\nSerious internal error; cannot continue.\n");
}

TEST(ErrorReports, ReturnToTheCaller) {
  auto child = tevtest::run_in_child([] {
    allow_crash(nullptr);
    error_break("Memory error.");
    std::printf("after error_break\n");
    report_memory_error("XAR_ALLOC", "out of memory");
    std::printf("after report_memory_error\n");
  });
  EXPECT_TRUE(child.exited);
  EXPECT_EQ(child.exit_code, 0);
  EXPECT_EQ(child.out, "after error_break\nXAR_ALLOC:  out of memory\nafter report_memory_error\n");
  EXPECT_EQ(child.err, "");
}

}  // namespace
