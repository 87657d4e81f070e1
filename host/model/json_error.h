// What is wrong with a text that is not JSON, said the way a person finds
// it: the line and column and what the parser expected there, or, for a
// number a double cannot hold, the path of the value ("edges[0].to[1]").
// The text is read again by a second parser for this, so it costs
// nothing while files are good.
#ifndef TEVHOST_MODEL_JSON_ERROR_H
#define TEVHOST_MODEL_JSON_ERROR_H

#include <string>

namespace tevhost {

// The message for the text, which the flat reader refused (failed_at: the
// byte where it did, used if the second parser takes the text), starting
// with the source: "part.json: line 3, column 18: not valid JSON: ...".
std::string json_error(const std::string& text, const std::string& source, size_t failed_at);

}  // namespace tevhost

#endif
