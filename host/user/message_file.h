// Message files and the texts made from them. A message file has one
// message a line, "KEY = TEXT"; "#" starts a comment line. In the text,
// %f takes the address of a double, %d of an int, %s of a narrow text,
// %w of a wide text; %% is a percent sign. %f and %d may carry printf
// flags, a width and a precision of at most two digits ("%8.3f").
#ifndef TEVHOST_USER_MESSAGE_FILE_H
#define TEVHOST_USER_MESSAGE_FILE_H

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tev/tev_base.h"

namespace tevhost {

// Values a message may take: the ten value words of TevMessageDisplay.
inline constexpr size_t kMessageValues = 10;
using MessageValues = std::array<const void*, kMessageValues>;

// Wide units TevMessageToBuffer writes at most, the terminator included.
inline constexpr size_t kMessageBufferUnits = 1024;

struct MessageFile {
  std::map<std::string, std::string, std::less<>> texts;
  // Malformed lines, each "FILE:LINE: what"; the other lines still count.
  std::vector<std::string> problems;
};

MessageFile parse_message_file(std::string_view text, std::string_view file_name);

// Fills in the values. Returns 0, or TEV_TK_MSG_FMT_ERROR when the text
// asks for something it cannot have (an unknown conversion, more than ten
// values, a value word that is null, points into code or at memory that
// cannot be read: the call passed fewer values than the text asks for);
// *out then shows the text with the bad part as it stands and *problem
// says what was wrong. *used (if given) gets how many value words the
// text took.
int format_message(std::string_view text, const MessageValues& values, std::string* out, std::string* problem,
                   size_t* used = nullptr);

}  // namespace tevhost

#endif
