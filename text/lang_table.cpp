// The language table: every language's facts in one place (its id, its
// name, whether it is multibyte, its narrow code page where the system has
// none), and the other names a setting may use for a language.
#include <array>
#include <cstddef>

#include "tev/tev_text.h"
#include "text/text_internal.h"

namespace {

using tevtext::LanguageFacts;

// By id, every id once. Ids 6 and 11 are the custom locales (chosen for a
// setting the table does not know); their name is "usascii", which a
// search by name finds as id 0.
constexpr std::array<LanguageFacts, 12> kLanguages = {{
    {TEV_LANGUAGE_USASCII, "usascii", false, 1252},
    {TEV_LANGUAGE_JAPANESE, "japanese", true, 932},  // texts are EUC-JP, converted through Shift_JIS
    {TEV_LANGUAGE_FRENCH, "french", false, 1252},
    {TEV_LANGUAGE_GERMAN, "german", false, 1252},
    {TEV_LANGUAGE_RUSSIAN, "russian", false, 1251},
    {TEV_LANGUAGE_ITALIAN, "italian", false, 1252},
    {TEV_LANGUAGE_CUSTOM_MULTIBYTE, "usascii", true, 65001},
    {TEV_LANGUAGE_SPANISH, "spanish", false, 1252},
    {TEV_LANGUAGE_KOREAN, "korean", true, 949},
    {TEV_LANGUAGE_CHINESE_TW, "chinese_tw", true, 950},
    {TEV_LANGUAGE_CHINESE_CN, "chinese_cn", true, 936},
    {TEV_LANGUAGE_CUSTOM_SINGLE_BYTE, "usascii", false, 1252},
}};

static_assert(
    [] {
      for (std::size_t i = 0; i < kLanguages.size(); ++i)
        if (kLanguages[i].id != static_cast<int>(i)) return false;
      return true;
    }(),
    "the table is in id order");

struct OtherName {
  const char* name;
  int id;
};

// Names a setting may use besides the table's own.
constexpr std::array<OtherName, 6> kOtherNames = {{
    {"C", TEV_LANGUAGE_USASCII},
    {"ru", TEV_LANGUAGE_RUSSIAN},
    {"cht", TEV_LANGUAGE_CHINESE_TW},
    {"chinese-traditional", TEV_LANGUAGE_CHINESE_TW},
    {"chs", TEV_LANGUAGE_CHINESE_CN},
    {"chinese-simplified", TEV_LANGUAGE_CHINESE_CN},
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

namespace tevtext {

const LanguageFacts* language_facts(int id) {
  return id >= 0 && id < static_cast<int>(kLanguages.size()) ? &kLanguages[static_cast<std::size_t>(id)]
                                                             : nullptr;
}

}  // namespace tevtext

extern "C" int lang_id_from_name(const char* name) {
  if (name == nullptr) return TEV_LANGUAGE_UNKNOWN;
  if (is_blank(name)) return TEV_LANGUAGE_BLANK;
  for (const LanguageFacts& language : kLanguages)
    if (equal_ignoring_case(name, language.name)) return language.id;
  for (const OtherName& other : kOtherNames)
    if (equal_ignoring_case(name, other.name)) return other.id;
  return TEV_LANGUAGE_UNKNOWN;
}

extern "C" const char* lang_name_from_id(int id) {
  const LanguageFacts* language = tevtext::language_facts(id);
  return language != nullptr ? language->name : "";
}

extern "C" int lang_is_multibyte(int id) {
  const LanguageFacts* language = tevtext::language_facts(id);
  return language != nullptr && language->multibyte ? 1 : 0;
}
