// Language selection: the library works in one language per process,
// chosen from TEV_LANG and LANG the first time anything asks for it.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "tev/tev_text.h"
#include "tev/tev_memory.h"

namespace {

bool g_settled = false;
int g_language = TEV_LANGUAGE_USASCII;
bool g_custom_read = false;
bool g_custom_multibyte = false;

// Hands LANG=value to the process environment, so that LANG carries the
// value of TEV_LANG for this process and the processes it starts. The
// environment keeps a copy; a value too long for the buffer here is put
// together in a block of its own for the moment.
void put_lang_entry(const char* value) {
  char buffer[64];
  const size_t size = sizeof "LANG=" + std::strlen(value);
  char* entry = size <= sizeof buffer ? buffer : static_cast<char*>(getmem(static_cast<int32_t>(size)));
  if (entry == nullptr) return;  // no memory: LANG stays as it is
  std::snprintf(entry, size, "LANG=%s", value);
  plat_put_env_copy(entry);
  if (entry != buffer) rlsmem(entry);
}

}  // namespace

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
    if (lang_id_from_name(tev_lang) == TEV_LANGUAGE_BLANK) {
      // "WANRNING" is spelt so on purpose: it is the message users and
      // their scripts know, and it stays exactly as it is.
      std::printf("WANRNING: TEV_LANG=%s is an invalid setting.\n", tev_lang);
    } else {
      put_lang_entry(tev_lang);
      return tev_lang;
    }
  }
  return std::getenv("LANG");
}

extern "C" void lang_select(void) {
  lang_set(TEV_LANGUAGE_USASCII);
  const char* setting = lang_setting();
  if (setting != nullptr) {
    int id = lang_id_from_name(setting);
    if (id == TEV_LANGUAGE_UNKNOWN) {
      std::setlocale(LC_ALL, setting);
      lang_set(lang_custom_id());
    } else if (id == TEV_LANGUAGE_BLANK) {
      std::setlocale(LC_ALL, "C");
      lang_set(TEV_LANGUAGE_USASCII);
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
  return g_custom_multibyte ? TEV_LANGUAGE_CUSTOM_MULTIBYTE : TEV_LANGUAGE_CUSTOM_SINGLE_BYTE;
}
