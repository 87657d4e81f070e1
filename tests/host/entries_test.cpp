// The entry table a plug-in searches: sorted by name in unsigned byte
// order, no name twice, every name with "_v" but tev_term_plus.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "entries.h"

namespace {

TEST(HostEntryTable, SortedByUnsignedBytesAndUnique) {
  const std::vector<HostEntry>& table = tevhost::entry_table();
  ASSERT_FALSE(table.empty());
  for (size_t i = 1; i < table.size(); ++i) {
    const auto* a = reinterpret_cast<const unsigned char*>(table[i - 1].name);
    const auto* b = reinterpret_cast<const unsigned char*>(table[i].name);
    size_t k = 0;
    while (a[k] != 0 && a[k] == b[k]) ++k;
    EXPECT_LT(a[k], b[k]) << table[i - 1].name << " must sort before " << table[i].name;
  }
}

TEST(HostEntryTable, NamesAndFunctions) {
  std::set<std::string> names;
  for (const HostEntry& entry : tevhost::entry_table()) {
    ASSERT_NE(entry.name, nullptr);
    EXPECT_NE(entry.function, nullptr) << entry.name;
    std::string name = entry.name;
    names.insert(name);
    if (name != "tev_term_plus") {
      ASSERT_GT(name.size(), 2u);
      EXPECT_EQ(name.substr(name.size() - 2), "_v") << name;
    }
  }
  // The functions the start-up handshake and its further entries need.
  for (const char* needed : {"tevdev_pass_version_info_v", "tev_get_startup_mode_v", "VornAbort_v", "VornRunmode_v",
                             "tev_term_plus"})
    EXPECT_EQ(names.count(needed), 1u) << needed;
}

}  // namespace
