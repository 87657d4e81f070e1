// The entry table a plug-in searches: sorted by name in unsigned byte
// order, no name twice, and every host function an entry of the catalogue
// that the client library is generated from, taking the words the
// library's entry passes (the words of a provided function are those of
// its C++ declaration, held against the generator's count).
#include "api/entries.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "api/catalogue.h"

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
    names.insert(entry.name);
  }
  // The functions the start-up handshake and its further entries need.
  for (const char* needed : {"tevdev_pass_version_info_v", "tev_get_startup_mode_v", "VornAbort_v",
                             "VornRunmode_v", "tev_term_plus"})
    EXPECT_EQ(names.count(needed), 1u) << needed;
}

// The words the host function of each catalogue entry receives, as the
// generator worked them out from the catalogue: the context word (unless
// the entry passes none), the entry's words, and the text or menus
// directory the entry appends.
std::map<std::string, int> catalogue_words() {
  std::map<std::string, int> words;
  for (int i = 0; i < tevhost::catalogue_count; ++i)
    words[tevhost::catalogue[i].entry_name] = tevhost::catalogue[i].host_words;
  EXPECT_EQ(words.size(), 1180u) << "the catalogue lists 1180 entries";
  return words;
}

TEST(HostEntryTable, EveryHostFunctionIsAnEntryOfTheCatalogueWithItsWords) {
  const std::map<std::string, int> catalogue = catalogue_words();
  const auto& functions = tevhost::host_function_words();
  ASSERT_EQ(functions.size(), tevhost::entry_table().size());
  for (const tevhost::HostFunctionWords& f : functions) {
    auto it = catalogue.find(f.name);
    if (it == catalogue.end()) {
      ADD_FAILURE() << f.name << " is not an entry of the catalogue";
      continue;
    }
    EXPECT_EQ(f.words, it->second) << f.name << " takes another number of words than its entry passes";
  }
}

}  // namespace
