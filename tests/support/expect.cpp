/*
 * Checks on printed output: an ordered search and a count of matches.
 */
#include "support/expect.h"

#include <gtest/gtest.h>

namespace tevtest {

void expect_in_order(const std::string& output, const std::vector<std::string>& texts) {
  size_t at = 0;
  for (const std::string& text : texts) {
    size_t found = output.find(text, at);
    if (found == std::string::npos) {
      ADD_FAILURE() << "missing in order: " << text << "\n" << output;
      return;
    }
    // The next text is searched for only after the end of this one.
    at = found + text.size();
  }
}

size_t count_of(const std::string& output, const std::string& text) {
  if (text.empty()) return 0;
  size_t n = 0;
  // Stepping by the text's length keeps matches from overlapping: "aa" in "aaa" counts once. An
  // empty text is handled above, since it would match at every position.
  for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size())) ++n;
  return n;
}

}  // namespace tevtest
