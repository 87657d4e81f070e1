// Words of the transcript: texts quoted, numbers written short, blanks
// trimmed.
#ifndef TEVHOST_BASE_TEXT_UTIL_H
#define TEVHOST_BASE_TEXT_UTIL_H

#include <string>
#include <string_view>

namespace tevhost {

// Quoted for transcripts: "text", with control bytes escaped (\x0a,
// \u009b), and '"' and '\' as \" and \\.
std::string quoted(std::string_view text);
// The same without the quotes (and '"' as it is): text from a file, a
// label, in a transcript line, where it can neither end the line nor act
// on the terminal.
std::string escaped(std::string_view text);
// A double with up to 6 decimals, trailing zeros dropped ("10", "-0.5").
std::string num(double value);

std::string trim(std::string_view text);

}  // namespace tevhost

#endif
