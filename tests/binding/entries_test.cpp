// Every generated forwarding entry against the data table: each is called
// with distinct marker words and must hand the host exactly its word count
// of them, behind the context word and ahead of its directory.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "binding/entry_info.h"
#include "support.h"

namespace {

using tevbind::EntryInfo;
using W = TevWord;

bool has(const EntryInfo& e, char mark) { return std::strchr(e.marks, mark) != nullptr; }

W dir_word(const char* dir) { return static_cast<W>(reinterpret_cast<std::uintptr_t>(dir)); }

TEST(EntryTable, GroupsHaveTheirSizes) {
  std::map<int, int> sizes;
  for (int i = 0; i < tevbind::entry_info_count; ++i) ++sizes[tevbind::entry_info[i].words];
  const std::map<int, int> expected = {{0, 11}, {1, 198}, {2, 477}, {3, 263}, {4, 103}, {5, 56}, {6, 31},
                                       {7, 23}, {8, 6},   {9, 9},   {10, 1},  {12, 1},  {13, 1}};
  EXPECT_EQ(sizes, expected);
  EXPECT_EQ(tevbind::entry_info_count, 1180);
}

TEST(EntryTable, NamesAreUniqueAndFollowTheRule) {
  std::set<std::string> names;
  for (int i = 0; i < tevbind::entry_info_count; ++i) {
    const EntryInfo& e = tevbind::entry_info[i];
    EXPECT_TRUE(names.insert(e.entry_name).second) << e.entry_name;
    const std::string rule = std::string(e.api_name) + "_v";
    if (!has(e, 'P') && !has(e, 'C')) {
      EXPECT_EQ(e.entry_name, rule);
      EXPECT_STREQ(e.report_name, e.entry_name);
    }
  }
}

// The variants, as the table marks them.
TEST(EntryTable, VariantsAreMarked) {
  struct Expect {
    const char* api;
    const char* marks;
    const char* entry;
    const char* report;
    int miss;
  };
  const Expect cases[] = {
      {"TevIsHXModeler", "R", "TevIsHXModeler_v", "TevIsHXModeler_v", 0},
      {"TevValueAlloc", "R", "TevValueAlloc_v", "TevValueAlloc_v", -11},
      {"TevAppfeatureTypeGet", "P", "TevAppfeatureTypeGet", "TevAppfeatureTypeGet_v", -1},
      {"TevEdgeNeighborsGet", "P", "TevEdgeNeighborsGet_v", "TevEdgeNeighboursGet_v", -1},
      {"TevExpldstateActivate", "P", "TevExpldstateActivate_v", " TevExpldstateActivate_v", -1},
      {"TevSecerrorAlloc", "P", "TevSecerrorAlloc_v", "TevSecerrorAlloc", -1},
      {"TevTextFontNameToId", "P", "TevTextFontNameToId_v", "TevTextFontNameToId", -1},
      {"tevdev_pass_version_info", "", "tevdev_pass_version_info_v", "tevdev_pass_version_info_v", -1},
      {"tev_get_startup_mode", "", "tev_get_startup_mode_v", "tev_get_startup_mode_v", -1},
      {"tev_term_plus", "C", "tev_term_plus", "tev_term_plus", -1},
      {"TevGtolleadersFree", "F", "TevGtolleadersFree_v", "TevGtolleadersFree_v", -1},
  };
  for (const Expect& c : cases) {
    const EntryInfo* found = nullptr;
    for (int i = 0; i < tevbind::entry_info_count; ++i)
      if (std::strcmp(tevbind::entry_info[i].api_name, c.api) == 0) found = &tevbind::entry_info[i];
    ASSERT_NE(found, nullptr) << c.api;
    EXPECT_STREQ(found->marks, c.marks) << c.api;
    EXPECT_STREQ(found->entry_name, c.entry) << c.api;
    EXPECT_STREQ(found->report_name, c.report) << c.api;
    EXPECT_EQ(found->miss_result, c.miss) << c.api;
  }
  std::map<std::string, int> dir_entries, no_result;
  for (int i = 0; i < tevbind::entry_info_count; ++i) {
    const EntryInfo& e = tevbind::entry_info[i];
    if (has(e, 'T') || has(e, 'M'))
      dir_entries[std::string(e.entry_name) + (has(e, 'T') ? " T" : " M")] = e.words;
    if (has(e, 'N')) no_result[e.entry_name] = e.words;
  }
  const std::map<std::string, int> expected_dirs = {
      {"TevMenuFileRegister_v M", 3},         {"TevMenuAuxfileRegister_v M", 3},
      {"TevMenubarMenuAdd_v T", 5},           {"TevMenubarmenuMenuAdd_v T", 6},
      {"TevMenubarmenuPushbuttonAdd_v T", 8}, {"TevMenubarmenuChkbuttonAdd_v T", 8},
      {"TevMenubarmenuRadiogrpAdd_v T", 10},  {"TevMessageDisplay_v T", 12},
      {"TevMessageToBuffer_v T", 13}};
  EXPECT_EQ(dir_entries, expected_dirs);
  const std::map<std::string, int> expected_no_result = {
      {"TevGraphicsPenPosition_v", 1},   {"TevGraphicsLineDraw_v", 1},
      {"TevGraphicsPolylineDraw_v", 2},  {"TevGraphicsMultiPolylinesDraw_v", 3},
      {"TevGraphicsCircleDraw_v", 3},    {"TevTextFontDefaultIdGet_v", 1},
      {"TevMessageClear_v", 0},          {"TevFeatinputFreeAllElems_v", 1},
      {"TevToolinputFreeAllElems_v", 1}, {"TevValueFree_v", 1}};
  EXPECT_EQ(no_result, expected_no_result);
}

// Calls every entry with fourteen distinct marker words (more than any entry
// takes) through a table that holds its name alone. The host must see the
// context word, the entry's words and its directory; the next marker, the
// canary, must not arrive.
TEST(AllEntries, PassTheirWordsAndNothingMore) {
  using Fn14 = int (*)(W, W, W, W, W, W, W, W, W, W, W, W, W, W);
  for (int i = 0; i < tevbind::entry_info_count; ++i) {
    const EntryInfo& e = tevbind::entry_info[i];
    SCOPED_TRACE(e.entry_name);
    const std::array<HostEntry, 1> table = {{{bindtest::host_function(&record_words), e.entry_name}}};
    bindtest::use_table(table);
    bindtest::recording = {};
    bindtest::recording.result = 0x5000 + i;
    std::array<W, 14> m;
    for (W k = 0; k < m.size(); ++k) m[k] = 0xA0000000u + static_cast<W>(i) * 0x100u + k;

    const int result = reinterpret_cast<Fn14>(e.entry)(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8],
                                                       m[9], m[10], m[11], m[12], m[13]);

    ASSERT_EQ(bindtest::recording.calls, 1);
    const auto& got = bindtest::recording.words;
    std::size_t pos = 0;
    if (!has(e, 'C')) {
      EXPECT_EQ(got[pos++], bindtest::test_context);
    }
    for (int k = 0; k < e.words; ++k) EXPECT_EQ(got[pos++], m[static_cast<std::size_t>(k)]) << "word " << k;
    if (has(e, 'T')) {
      EXPECT_EQ(got[pos++], dir_word(tev_text_dir()));
    }
    if (has(e, 'M')) {
      EXPECT_EQ(got[pos++], dir_word(tev_menus_dir()));
    }
    // An entry without the context word may jump to the host function, which
    // then sees its caller's whole argument area: no canary to test there.
    if (!has(e, 'C')) {
      EXPECT_NE(got[pos], m[static_cast<std::size_t>(e.words)]) << "a word too many";
    }
    if (!has(e, 'N')) {
      EXPECT_EQ(result, bindtest::recording.result);
    }
    EXPECT_TRUE(bindtest::hook_calls().empty());
    EXPECT_EQ(tevbind::lookups, 1u);
  }
}

// The same entries through an empty table: each reports its report name to
// the hook and returns its miss result, every time it is called.
TEST(AllEntries, MissReportsAndReturnsTheMissResult) {
  using Fn0 = int (*)();
  const std::array<HostEntry, 1> table = {{{bindtest::host_function(&record_words), "no such entry"}}};
  for (int i = 0; i < tevbind::entry_info_count; ++i) {
    const EntryInfo& e = tevbind::entry_info[i];
    SCOPED_TRACE(e.entry_name);
    bindtest::use_table(table);
    bindtest::recording = {};
    for (int call = 1; call <= 2; ++call) {
      const int result = reinterpret_cast<Fn0>(e.entry)();
      if (!has(e, 'N')) {
        EXPECT_EQ(result, e.miss_result);
      }
      ASSERT_EQ(bindtest::hook_calls().size(), static_cast<std::size_t>(call));
      EXPECT_EQ(bindtest::hook_calls().back().location, e.report_name);
      EXPECT_EQ(bindtest::hook_calls().back().format, "couldn't find pointer to Vorn-side function");
    }
    EXPECT_EQ(bindtest::recording.calls, 0);
    EXPECT_EQ(tevbind::lookups, 2u);
  }
}

}  // namespace
