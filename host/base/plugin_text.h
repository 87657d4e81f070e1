// The plug-in's texts: UTF-16 and UTF-8, and bounded reads of the narrow
// and wide texts it passes.
#ifndef TEVHOST_BASE_PLUGIN_TEXT_H
#define TEVHOST_BASE_PLUGIN_TEXT_H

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

}  // namespace tevhost

#endif
