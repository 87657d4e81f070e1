// The narrow code page of the current language. On Windows it is always
// the system's ANSI code page. Elsewhere there is no such thing, so each
// language gets the code page its texts would be in on Windows (Shift_JIS
// for language 1, whose EUC-JP converters rely on it), unless the
// environment variable TEV_CODEPAGE names one for every language.
#include <array>
#include <cstdlib>

#include "platform/platform.h"
#include "tev/tev_text.h"
#include "text/text_internal.h"

namespace tevtext {

#ifdef _WIN32

unsigned codepage_of(int /*language*/) { return PLAT_CP_ACP; }

#else

namespace {

// By language id; ids outside the table take CP1252.
constexpr std::array<unsigned, 12> kLanguagePages = {
    1252,   // 0 usascii
    932,    // 1 japanese
    1252,   // 2 french
    1252,   // 3 german
    1251,   // 4 russian
    1252,   // 5 italian
    65001,  // 6 custom locale, multibyte (UTF-8)
    1252,   // 7 spanish
    949,    // 8 korean
    950,    // 9 chinese_tw
    936,    // 10 chinese_cn
    1252,   // 11 custom locale, single-byte
};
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
  return language >= 0 && language < static_cast<int>(kLanguagePages.size())
             ? kLanguagePages[static_cast<size_t>(language)]
             : kOtherLanguages;
}

#endif

unsigned codepage() { return codepage_of(lang_get()); }

}  // namespace tevtext
