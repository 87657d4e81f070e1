// Pieces the text folder shares between its files (not public).
#ifndef TEV_TEXT_INTERNAL_H
#define TEV_TEXT_INTERNAL_H

namespace tevtext {

// True once the language of the process has been chosen (or set).
bool language_settled();

// Steps of the formatter, applied to a conversion's rendered text.
// Exponent rule for a floating conversion whose field has "e" or "E": an
// exponent "0dd" loses its "0", and the field keeps its width.
void apply_exponent_rule(char* text, const char* field);
// Precision cut for a wide-string argument: with a precision p in the
// field, the converted text ends at the last character boundary within p
// bytes.
void apply_precision_cut(char* text, const char* field);

}  // namespace tevtext

#endif
