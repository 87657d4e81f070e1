// Small text helpers of the host: UTF-16 and UTF-8, bounded reads of the
// plug-in's texts, and the plug-in's "\"-separated directories as paths.
#ifndef TEVHOST_BASE_TEXT_UTIL_H
#define TEVHOST_BASE_TEXT_UTIL_H

#include <string>
#include <string_view>

#include "tev/tev_base.h"

namespace tevhost {

// Longest text the host reads from the plug-in (narrow bytes or wide units).
inline constexpr size_t kMaxText = 4096;

// The wide text as UTF-8. Unpaired surrogates become U+FFFD. Reads at most
// kMaxText units; *ok (if given) turns false when no terminator was found.
std::string utf8_from_wide(const TevWchar* text, bool* ok = nullptr);
// At most `units` units of the buffer (stops at the first zero).
std::string utf8_from_wide_n(const TevWchar* text, size_t units);
// UTF-8 as UTF-16 units (no terminator added). Bad bytes become U+FFFD.
std::u16string wide_from_utf8(std::string_view text);
// The narrow text, read up to kMaxText bytes; *ok as above.
std::string narrow_text(const char* text, bool* ok = nullptr);

// What is wrong with a text the plug-in passed: "null", "not terminated"
// (no terminator within kMaxText), "empty"; null when it is usable.
const char* text_problem(const void* text, bool terminated, bool empty);

// The whole file; false with *why ("PATH: no such file", "PATH: not a
// file", "PATH: cannot be read").
bool read_text_file(const std::string& path, std::string* text, std::string* why);

// Writes the whole text to the file (made or emptied first); false with
// *why ("the file cannot be opened", "writing failed").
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

// The directory as the plug-in wrote it ("base\text\usascii") with "\"
// read as a separator: "base/text/usascii".
std::string posix_path(std::string_view dir);
// dir + "/" + name, dir given in either form.
std::string join_path(std::string_view dir, std::string_view name);
// The directory in "/" form without a separator at its end: "base/text".
std::string posix_dir(std::string_view dir);
// Whether the directory (either form) is not there.
bool directory_missing(std::string_view dir);

// Quoted for transcripts: "text", with control bytes escaped.
std::string quoted(std::string_view text);
// A double with up to 6 decimals, trailing zeros dropped ("10", "-0.5").
std::string num(double value);

std::string trim(std::string_view text);

}  // namespace tevhost

#endif
