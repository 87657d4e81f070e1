// Message files and the texts in them. A message file has one
// message a line, "KEY = TEXT"; "#" starts a comment line. In the text,
// %f takes the address of a double, %d of an int, %s of a narrow text,
// %w of a wide text; %% is a percent sign. %f and %d may carry printf
// flags, a width and a precision of at most two digits ("%8.3f"). The
// values are fetched from the plug-in's memory in the api layer
// (api/messages.h).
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

// A message text read into its pieces: text as it stands, conversions
// that take a value word, and parts that are wrong, kept as they stand.
struct MessagePiece {
  enum class Kind { kText, kValue, kBad };
  Kind kind = Kind::kText;
  std::string text;       // the text, or the conversion as written ("%8.3lf")
  char conversion = 0;    // kValue: 'f', 'd', 's' or 'w'
  std::string directive;  // kValue: the printf directive of a number ("%8.3f")
  size_t value = 0;       // kValue: which value word it takes, from 0
  std::string problem;    // kBad: what is wrong (an unknown conversion, a
                          // width of three digits, an eleventh value, ...)
};
std::vector<MessagePiece> parse_message_text(std::string_view text);

// A value of a %f or %d piece printed as its directive asks.
std::string print_message_value(const MessagePiece& piece, double value);
std::string print_message_value(const MessagePiece& piece, int value);

}  // namespace tevhost

#endif
