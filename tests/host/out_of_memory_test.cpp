// The host running out of memory inside a host function the plug-in
// called: each allocation of the call fails in turn (this program's own
// operator new fails the n-th allocation from the moment it is armed),
// and each time the call ends with the out-of-memory status and a note,
// the host keeps going, and no exception reaches the caller, which is the
// plug-in's code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "geom_fixture.h"
#include "tev/tev_status.h"

namespace {

long g_fail_in = 0;  // the allocation that fails, counted from 1; 0: none

}  // namespace

void* operator new(size_t size) {
  if (g_fail_in > 0 && --g_fail_in == 0) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// The compiler cannot see that these pair with the operator new above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

class HostOutOfMemory : public hosttest::GeomHost {};

TEST_F(HostOutOfMemory, EveryAllocationOfACallFailsInTurn) {
  const TevMdl model = mdl();
  const TevSurface s1 = surface("S1");
  TevName name{};
  TevGeomitemdata* data = nullptr;
  auto* name_get = hosttest::provided<int(TevWord, TevMdl, TevWchar*)>("TevMdlNameGet");
  auto* data_get = hosttest::provided<int(TevWord, TevSurface, TevGeomitemdata**)>("TevSurfaceDataGet");
  const struct Case {
    const char* function;
    std::function<int()> call;
  } cases[] = {
      {"TevMdlNameGet", [&] { return name_get(ctx, model, name); }},
      {"TevSurfaceDataGet", [&] { return data_get(ctx, s1, &data); }},
  };
  host().out().set_trace(true);  // the trace allocates too
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    int failed = 0;
    for (long n = 1;; ++n) {
      g_fail_in = n;
      int status = 0;
      EXPECT_NO_THROW(status = c.call());
      const bool injected = g_fail_in == 0;
      g_fail_in = 0;
      if (!injected) {
        EXPECT_EQ(status, 0) << "with every allocation there";
        break;
      }
      // Where the failure came before anything was written, the call
      // still does what it can; otherwise it says it ran out.
      if (status == TEV_TK_OUT_OF_MEMORY) ++failed;
      if (status != 0) {
        EXPECT_EQ(status, TEV_TK_OUT_OF_MEMORY) << "allocation " << n;
      }
    }
    EXPECT_GT(failed, 0);
    EXPECT_NE(transcript().find(std::string("note: ") + c.function +
                                ": the host ran out of memory; the call did nothing"),
              std::string::npos);
  }
}

}  // namespace
