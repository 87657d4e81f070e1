// A program of its own, so that nothing has touched the binding's state
// before: what forwarding entries see before any start-up.
#include <gtest/gtest.h>

#include "binding/binding_internal.h"
#include "support.h"
#include "tev/tev.h"

namespace {

TEST(BeforeStartUp, EntriesFindNothingAndReadNoTable) {
  EXPECT_EQ(tev_host_context(), 0xFFFFFFFFu);
  EXPECT_EQ(tevbind::entry_table, nullptr);
  EXPECT_EQ(tevbind::entry_count, 0);
  TevMdl model = nullptr;
  EXPECT_EQ(TevMdlCurrentGet(&model), -1);
  EXPECT_EQ(TevIsHXModeler(), 0);
  EXPECT_EQ(tevbind::lookups, 0u);
  ASSERT_EQ(bindtest::hook_calls().size(), 2u);
  EXPECT_EQ(bindtest::hook_calls()[0].location, "TevMdlCurrentGet_v");
  EXPECT_EQ(tev_term(), -1);
  EXPECT_STREQ(tev_text_dir(), "");
  EXPECT_STREQ(tev_menus_dir(), "");
}

}  // namespace
