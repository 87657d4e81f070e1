// The narrow code page of the current language. On Windows it is always
// the system's ANSI code page. Elsewhere there is no such thing, so each
// language gets the code page its texts would be in on Windows (Shift_JIS
// for language 1, whose EUC-JP converters rely on it), unless the
// environment variable TEV_CODEPAGE names one for every language.
#include <cstdlib>

#include "platform/platform.h"
#include "tev/tev_text.h"
#include "text/text_internal.h"

namespace tevtext {

#ifdef _WIN32

unsigned codepage_of(int /*language*/) { return PLAT_CP_ACP; }

#else

namespace {

// The code page of an id outside the language table.
constexpr unsigned kOtherLanguages = 1252;

bool g_override_read = false;
unsigned g_override = 0;  // from TEV_CODEPAGE; 0 when it names none iconv knows

}  // namespace

unsigned codepage_of(int language) {
  if (!g_override_read) {
    g_override_read = true;
    g_override = plat_codepage_from_name(std::getenv("TEV_CODEPAGE"));
  }
  if (g_override != 0) return g_override;
  const LanguageFacts* facts = language_facts(language);
  return facts != nullptr ? facts->codepage : kOtherLanguages;
}

#endif

unsigned codepage() { return codepage_of(lang_get()); }

}  // namespace tevtext
