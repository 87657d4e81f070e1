// Pieces the text folder shares between its files (not public).
//
// The files depend one way: the formatter (format.cpp) converts wide
// strings (convert.cpp), which reads the current language
// (lang_select.cpp) and its code page (codepage.cpp); all of them ask the
// language table (lang_table.cpp). Settling the language prints with the C
// library, never through the formatter.
#ifndef TEV_TEXT_INTERNAL_H
#define TEV_TEXT_INTERNAL_H

#include <cstddef>

namespace tevtext {

// What the library knows of one language.
struct LanguageFacts {
  int id;             // a TEV_LANGUAGE_ id
  const char* name;   // its name, which is also its text directory's
  bool multibyte;     // texts convert as whole strings (EUC-JP in language 1)
  unsigned codepage;  // its narrow code page where the system has none (a Windows code page number)
};

// The facts of a language id; null for an id outside the table.
const LanguageFacts* language_facts(int id);

// The narrow code page (a Windows code page number, for platform.h) of a
// language, and of the current language.
unsigned codepage_of(int language);
unsigned codepage();

// Steps of the formatter, applied to a conversion's rendered text.
// Exponent rule for a floating conversion whose field has "e" or "E": an
// exponent "0dd" loses its "0", and the field keeps its width.
void apply_exponent_rule(char* text, const char* field);
// Precision cut for a wide-string argument: with a precision p in the
// field, the converted text ends at the last character boundary within p
// bytes.
void apply_precision_cut(char* text, const char* field);

// Bytes of the character at p (not the terminator) in a narrow text of the
// current language as wstostr writes it: EUC-JP in language 1, the code
// page's characters otherwise (one byte each in a single-byte code page).
size_t narrow_character_bytes(const char* p);

}  // namespace tevtext

#endif
