// The language table: language names and ids, both ways, and which ids
// are multibyte languages.
#include <array>
#include <cstring>

#include "tev/tev_text.h"

namespace {

struct LanguageRecord {
  char name[64];
  int id;
};

// Searches take the first matching record, so the three "usascii" rows
// give the name 0 by name, while ids 6 and 11 still find a name.
constexpr std::array<LanguageRecord, 18> kLanguages = {{
    {"usascii", 0},
    {"C", 0},
    {"japanese", 1},
    {"french", 2},
    {"german", 3},
    {"russian", 4},
    {"ru", 4},
    {"italian", 5},
    {"spanish", 7},
    {"usascii", 6},
    {"korean", 8},
    {"chinese_tw", 9},
    {"chinese_cn", 10},
    {"usascii", 11},
    {"cht", 9},
    {"chinese-traditional", 9},
    {"chs", 10},
    {"chinese-simplified", 10},
}};

// Every byte at most 32 as a signed char: blanks, controls and every byte
// with the high bit set. The empty name is blank too.
bool is_blank(const char* name) {
  for (const char* p = name; *p != '\0'; ++p)
    if (static_cast<signed char>(*p) > 32) return false;
  return true;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_case(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (ascii_lower(*a) != ascii_lower(*b)) return false;
  return *a == *b;
}

}  // namespace

extern "C" int lang_id_from_name(const char* name) {
  if (name == nullptr) return -1;
  if (is_blank(name)) return -2;
  for (const LanguageRecord& record : kLanguages)
    if (equal_ignoring_case(name, record.name)) return record.id;
  return -1;
}

extern "C" const char* lang_name_from_id(int id) {
  for (const LanguageRecord& record : kLanguages)
    if (record.id == id) return record.name;
  return "";
}

extern "C" int lang_is_multibyte(int id) {
  switch (id) {
    case 1:
    case 6:
    case 8:
    case 9:
    case 10:
      return 1;
    default:
      return 0;
  }
}
