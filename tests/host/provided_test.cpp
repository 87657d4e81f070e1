// The entry table against the catalogue it is generated from: every entry
// of the catalogue is in the table exactly once, under its entry name and
// with its receiving function; the functions the host provides are the
// ones docs/host.md lists as provided.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "api/catalogue.h"
#include "api/entries.h"
#include "documented.h"

namespace {

// The entry names of the catalogue as the generator read them.
std::set<std::string> catalogue_names() {
  std::set<std::string> names;
  for (int i = 0; i < tevhost::catalogue_count; ++i) names.insert(tevhost::catalogue[i].entry_name);
  return names;
}

TEST(HostEntryTable, HoldsEveryEntryOfTheCatalogueOnce) {
  const std::set<std::string> names = catalogue_names();
  ASSERT_EQ(names.size(), 1180u);
  const std::vector<HostEntry>& table = tevhost::entry_table();
  ASSERT_EQ(table.size(), names.size());
  std::set<std::string> listed;
  for (const HostEntry& e : table) {
    EXPECT_TRUE(names.count(e.name)) << e.name << " is not an entry of the catalogue";
    EXPECT_TRUE(listed.insert(e.name).second) << e.name << " twice";
    const int index = [&] {
      for (int i = 0; i < tevhost::catalogue_count; ++i)
        if (std::string(tevhost::catalogue[i].entry_name) == e.name) return i;
      return -1;
    }();
    ASSERT_GE(index, 0) << e.name;
    EXPECT_EQ(e.function, tevhost::catalogue[index].receive) << e.name;
    EXPECT_EQ(tevhost::catalogue_index(tevhost::catalogue[index].api_name), index) << e.name;
  }
}

TEST(HostEntryTable, ProvidedFunctionsAreTheOnesTheDocumentationLists) {
  std::set<std::string> provided;
  for (int i = 0; i < tevhost::catalogue_count; ++i)
    if (tevhost::provided_function(i) != nullptr) provided.insert(tevhost::catalogue[i].api_name);
  EXPECT_EQ(static_cast<int>(provided.size()), tevhost::provided_count());
  const std::set<std::string> documented = hosttest::documented_as_provided(TEVHOST_DOCS);
  for (const std::string& name : provided)
    EXPECT_TRUE(documented.count(name)) << name << " is provided but docs/host.md does not list it";
  for (const std::string& name : documented)
    EXPECT_TRUE(provided.count(name)) << name << " is listed in docs/host.md but not provided";
}

}  // namespace
