/* Language, wide/multibyte conversion and the library's formatter. */
#ifndef TEV_TEXT_H
#define TEV_TEXT_H

#include <stdarg.h>
#include "tev_base.h"

TEV_EXTERN_C_BEGIN

/* Language ids. 6 and 11 are the custom locales: a setting that the table
   does not know, multibyte or not (CUSTOM_LOCALE_IS_MULTIBYTE). */
enum {
  TEV_LANGUAGE_USASCII = 0,
  TEV_LANGUAGE_JAPANESE = 1,
  TEV_LANGUAGE_FRENCH = 2,
  TEV_LANGUAGE_GERMAN = 3,
  TEV_LANGUAGE_RUSSIAN = 4,
  TEV_LANGUAGE_ITALIAN = 5,
  TEV_LANGUAGE_CUSTOM_MULTIBYTE = 6,
  TEV_LANGUAGE_SPANISH = 7,
  TEV_LANGUAGE_KOREAN = 8,
  TEV_LANGUAGE_CHINESE_TW = 9,
  TEV_LANGUAGE_CHINESE_CN = 10,
  TEV_LANGUAGE_CUSTOM_SINGLE_BYTE = 11,
  /* What lang_id_from_name gives for a name it does not know, and for a
     blank one. */
  TEV_LANGUAGE_UNKNOWN = -1,
  TEV_LANGUAGE_BLANK = -2
};

/* Language table. */
int lang_id_from_name(const char* name);
const char* lang_name_from_id(int id);
int lang_is_multibyte(int id);

/* Language selection, settled once per process. */
int lang_get(void);
void lang_set(int id);
void lang_select(void);
const char* lang_setting(void);
int lang_custom_id(void);

/* Conversion between narrow strings (EUC-JP in language 1, the narrow
   code page otherwise) and wide strings. A wide destination holds one
   unit per source byte plus one; a narrow one three bytes per unit plus
   one. */
TevWchar* strtows(TevWchar* dst, const char* src);
char* wstostr(char* dst, const TevWchar* src);
int tev_mbtowc(TevWchar* dst, const char* src);
int tev_wctomb(char* dst, TevWchar wc);
TevWchar* euc_str_to_unicode_str(TevWchar* dst, const char* src);
char* unicode_str_to_euc_str(char* dst, const TevWchar* src);
void jis_to_sjis(unsigned char* c1, unsigned char* c2);
void sjis_to_jis(unsigned char* c1, unsigned char* c2);
TevWchar* narrow_to_wide_copy(TevWchar* dst, const char* src);
int wstrlen(const TevWchar* s);

/* The formatter: a subset of printf plus %ws (wide string), %pd and %pf
   (paths written with backslashes); docs/formatter.md lists what it takes.
   Literal formats are checked by -Wformat against printf's rules. The
   compiler does not know %ws: a format that has it goes through
   TEV_OWN_FORMAT("..."), which leaves that one format unchecked.
   ("%pd" and "%pf" pass as printf's %p followed by a letter.) */
char* tev_vsprintf(char* dest, const char* format, va_list args) TEV_PRINTF_LIKE(2, 0);
char* tev_sprintf(char* dest, const char* format, ...) TEV_PRINTF_LIKE(2, 3);
int tev_swprintf(TevWchar* dest, const char* format, ...) TEV_PRINTF_LIKE(2, 3);
int tev_printf(const char* format, ...) TEV_PRINTF_LIKE(1, 2);

/* The format as it is, out of the compiler's sight: a literal with the
   library's own conversions that printf's rules do not know. */
static inline const char* tev_own_format(const char* format) { return format; }
#define TEV_OWN_FORMAT(literal) tev_own_format("" literal)

TEV_EXTERN_C_END

#endif
