// Pieces the text folder shares between its files (not public).
//
// Three files of this folder call each other, on purpose and in a ring:
// - lang_select.cpp settles the language; its warning about TEV_LANG goes
//   out through the formatter (tev_printf), and its LANG entry is built with
//   it (tev_sprintf);
// - format.cpp converts wide-string arguments (convert.cpp), and before it
//   fills its buffers it settles the language itself (lang_get), because
//   settling may format and would overwrite the text being built;
// - convert.cpp reads the language at every call (lang_get), which
//   settles it on the first conversion of the process.
// Settling runs once: lang_set marks the language settled before anything
// formats, so the ring never turns twice.
#ifndef TEV_TEXT_INTERNAL_H
#define TEV_TEXT_INTERNAL_H

#include <cstddef>

namespace tevtext {

// True once the language of the process has been chosen (or set).
bool language_settled();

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
