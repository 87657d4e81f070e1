// Text files: reading one whole, writing one whole, and its lines one by one.
#ifndef TEVHOST_BASE_TEXT_FILE_H
#define TEVHOST_BASE_TEXT_FILE_H

#include <string>
#include <string_view>

namespace tevhost {

// The whole file, its bytes as they are (a binary file reads as well);
// false with *why ("PATH: no such file", "PATH: a loop of
// symbolic links", "PATH: not a file", "PATH: cannot be read: permission
// denied").
bool read_text_file(const std::string& path, std::string* text, std::string* why);

// Writes the text as the whole file; false with *why ("the file cannot be
// opened", "writing failed").
bool write_text_file(const std::string& path, std::string_view text, std::string* why);

// Calls `each(number, line)` for every line of the text (numbered from 1,
// the line end dropped) until it returns false. Returns whether every line
// was taken.
template <typename Each>
bool for_each_line(std::string_view text, Each each) {
  int number = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    if (!each(++number, text.substr(at, end - at))) return false;
    at = end + 1;
  }
  return true;
}

}  // namespace tevhost

#endif
