// A unified diff of two texts, line by line, as `diff -u` shows it.
#ifndef TEVHOST_BASE_UNIFIED_DIFF_H
#define TEVHOST_BASE_UNIFIED_DIFF_H

#include <string>
#include <string_view>

namespace tevhost {

// Empty when the texts are equal; otherwise "--- from_name", "+++ to_name"
// and the hunks with three lines of context.
std::string unified_diff(std::string_view from, std::string_view to, std::string_view from_name,
                         std::string_view to_name);

}  // namespace tevhost

#endif
