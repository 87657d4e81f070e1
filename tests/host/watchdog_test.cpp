// The watchdog breaking off a call into the plug-in that keeps calling the
// host. Its signal lands at any moment: in the plug-in's own code, or
// anywhere inside a host call, where the break is put off until the host
// call returns. Whatever the moment, the report says the plug-in did not
// return, and never that it faulted inside a host call.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "api/guard.h"
#include "geom_fixture.h"
#include "view/output.h"

namespace {

TEST(HostWatchdog, ACallBrokenOffWhileItCallsTheHostIsReportedAsNotReturning) {
  auto* current = hosttest::provided<int(TevWord, TevMdl*)>("TevMdlCurrentGet");
  // Many rounds, so that the signal lands in many places of the loop. The
  // round is in each message rather than in a SCOPED_TRACE: under
  // qemu-user, a jump out of a signal handler in a process of two threads
  // can leave the other thread's thread pointer, and gtest keeps its
  // traces per thread.
  for (int round = 0; round < 40; ++round) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
      tevhost::Output out(file);
      tevhost::Host host(out);  // installs the guard the watchdog signals
      tevhost::set_watchdog(0.01);
      const int result = host.call({"the action of busy", nullptr, ""}, [&] {
        TevMdl model = nullptr;
        for (;;) current(tevhost::kContext, &model);
        return 0;
      });
      EXPECT_NE(result, 0);
      EXPECT_TRUE(host.crashed());
    }
    const std::string transcript = hosttest::stream_text(file);
    std::fclose(file);
    EXPECT_NE(transcript.find("host: the plug-in did not return: no return within 0.01 seconds (--timeout) in the "
                              "action of busy\n"),
              std::string::npos)
        << "round " << round << ":\n" << transcript;
    EXPECT_NE(transcript.find("host: the last host call: TevMdlCurrentGet(&model) -> 0\n"), std::string::npos)
        << "round " << round << ":\n" << transcript;
    EXPECT_EQ(transcript.find("inside the host call"), std::string::npos) << "round " << round << ":\n" << transcript;
  }
  tevhost::set_watchdog(0);
}

}  // namespace
