// Language selection: the library works in one language per process,
// chosen from TEV_LANG and LANG the first time anything asks for it.
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "tev/tev_text.h"
#include "text/text_internal.h"

namespace {

bool g_settled = false;
int g_language = 0;
bool g_custom_read = false;
bool g_custom_multibyte = false;

// "LANG=" and the value of TEV_LANG, while it is handed to the environment.
char g_lang_entry[64];

// Hands LANG=value to the process environment, so that LANG carries the
// value of TEV_LANG for this process and the processes it starts. A value
// too long for the entry buffer (more than 58 characters) is formatted in
// the formatter's own, growing buffer instead; the environment keeps a
// copy either way.
void put_lang_entry(const char* value) {
  constexpr size_t kPrefix = sizeof "LANG=" - 1;
  const char* entry = kPrefix + std::strlen(value) < sizeof g_lang_entry ? tev_sprintf(g_lang_entry, "LANG=%s", value)
                                                                          : tev_sprintf(nullptr, "LANG=%s", value);
  if (entry != nullptr) plat_put_env_copy(entry);
}

}  // namespace

namespace tevtext {
bool language_settled() { return g_settled; }
}  // namespace tevtext

extern "C" int lang_get(void) {
  if (!g_settled) lang_select();
  return g_language;
}

extern "C" void lang_set(int id) {
  g_language = id;
  g_settled = true;
}

extern "C" const char* lang_setting(void) {
  const char* tev_lang = std::getenv("TEV_LANG");
  if (tev_lang != nullptr) {
    if (lang_id_from_name(tev_lang) == -2) {
      // "WANRNING" is spelt so on purpose: it is the message users and
      // their scripts know, and it stays exactly as it is.
      tev_printf("WANRNING: TEV_LANG=%s is an invalid setting.\n", tev_lang);
    } else {
      put_lang_entry(tev_lang);
      return tev_lang;
    }
  }
  return std::getenv("LANG");
}

extern "C" void lang_select(void) {
  lang_set(0);
  const char* setting = lang_setting();
  if (setting != nullptr) {
    int id = lang_id_from_name(setting);
    if (id == -1) {
      std::setlocale(LC_ALL, setting);
      lang_set(lang_custom_id());
    } else if (id == -2) {
      std::setlocale(LC_ALL, "C");
      lang_set(0);
    } else {
      lang_set(id);
      std::setlocale(LC_ALL, setting);
    }
  }
  // Numbers are always read and written with a point.
  std::setlocale(LC_NUMERIC, "C");
}

extern "C" int lang_custom_id(void) {
  if (!g_custom_read) {
    g_custom_read = true;
    const char* value = std::getenv("CUSTOM_LOCALE_IS_MULTIBYTE");
    size_t length = value != nullptr ? std::strlen(value) : 0;
    if (length >= 1 && length <= 31) {
      char lower[32];
      for (size_t i = 0; i <= length; ++i)
        lower[i] = value[i] >= 'A' && value[i] <= 'Z' ? static_cast<char>(value[i] - 'A' + 'a') : value[i];
      g_custom_multibyte = std::strcmp(lower, "true") == 0;
    }
  }
  return g_custom_multibyte ? 6 : 11;
}
