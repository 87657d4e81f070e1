// Checks of what a program printed.
#ifndef TEV_TESTS_SUPPORT_EXPECT_H
#define TEV_TESTS_SUPPORT_EXPECT_H

#include <string>
#include <vector>

namespace tevtest {

// Expects the texts in the output in this order, each found after the end
// of the one before: a text listed twice must be there twice. A test
// failure names the first text missing and shows the output.
void expect_in_order(const std::string& output, const std::vector<std::string>& texts);

// How many times the text occurs in the output (occurrences may not overlap).
size_t count_of(const std::string& output, const std::string& text);

}  // namespace tevtest

#endif
