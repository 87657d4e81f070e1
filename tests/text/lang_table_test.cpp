/*
 * Checks the language table's three lookups: name to id, id to name, and the multibyte test.
 * Failures print the name or id involved.
 */
#include <gtest/gtest.h>

#include <string>

#include "tev/tev_text.h"

namespace {

struct NameCase {
  const char* name;
  int id;
};

TEST(LanguageTable, IdFromName) {
  // Matching is whole-string and case-insensitive, and surrounding spaces make a name unknown
  // (-1). Empty, all-whitespace and non-ASCII input gives -2, while null gives -1.
  const NameCase cases[] = {
      {"japanese", 1},       {"JAPANESE", 1},    {"Japanese", 1},        {"usascii", 0},
      {"C", 0},              {"c", 0},           {"ru", 4},              {"russian", 4},
      {"chs", 10},           {"chinese-simplified", 10}, {"chinese_cn", 10}, {"cht", 9},
      {"chinese-traditional", 9}, {"chinese_tw", 9}, {"korean", 8},      {"spanish", 7},
      {"french", 2},         {"german", 3},      {"italian", 5},
      {" japanese", -1},     {"japanese ", -1},  {"de_DE", -1},          {"japanes", -1},
      {"japanesex", -1},
      {"", -2},              {"   ", -2},         {"\t\n", -2},           {"\xE9\xA4", -2},
  };
  for (const NameCase& c : cases) EXPECT_EQ(lang_id_from_name(c.name), c.id) << '"' << c.name << '"';
  EXPECT_EQ(lang_id_from_name(nullptr), -1);
}

TEST(LanguageTable, NameFromId) {
  // Ids 0, 6 and 11 all map back to "usascii", so name-from-id is not the inverse of id-from-name.
  // Ids outside 0..11 give an empty string.
  const char* const names[] = {"usascii", "japanese", "french",     "german",     "russian", "italian",
                               "usascii", "spanish",  "korean",     "chinese_tw", "chinese_cn", "usascii"};
  for (int id = 0; id < 12; ++id) EXPECT_STREQ(lang_name_from_id(id), names[id]) << id;
  EXPECT_STREQ(lang_name_from_id(12), "");
  EXPECT_STREQ(lang_name_from_id(-1), "");
}

TEST(LanguageTable, MultibyteIdsAreExactlyTheFive) {
  for (int id = -2; id < 14; ++id) {
    // Only ids 1, 6, 8, 9 and 10 report multibyte across -2..13.
    bool multibyte = id == 1 || id == 6 || id == 8 || id == 9 || id == 10;
    EXPECT_EQ(lang_is_multibyte(id), multibyte ? 1 : 0) << id;
  }
}

}  // namespace
