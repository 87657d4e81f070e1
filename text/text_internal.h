// Pieces the text folder shares between its files (not public).
#ifndef TEV_TEXT_INTERNAL_H
#define TEV_TEXT_INTERNAL_H

namespace tevtext {

// True once the language of the process has been chosen (or set).
bool language_settled();

}  // namespace tevtext

#endif
