/*
 * Checks that dbg_err_crash has no effect for any pair of arguments, including nulls and a format
 * with conversions. Each call runs in a child process, which must exit with status 0 and write
 * nothing to either standard stream.
 */
#include <gtest/gtest.h>

#include "support/child.h"
#include "tev/tev_diag.h"

namespace {

struct HookCall {
  const char* location;
  const char* format;
};

TEST(SeriousErrorHook, HasNoEffectWhateverItIsGiven) {
  const HookCall calls[] = {
      {"TevMdlCurrentGet_v", "couldn't find pointer to Vorn-side function"},
      {nullptr, "text"},
      {"rlsmem", nullptr},
      {nullptr, nullptr},
      {"fmt", "%s %d %n"},  // never formatted
  };
  for (const HookCall& call : calls) {
    auto child = tevtest::run_in_child([&] { dbg_err_crash(call.location, call.format); });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.exit_code, 0);
    EXPECT_EQ(child.out, "");
    EXPECT_EQ(child.err, "");
  }
}

}  // namespace
