// Model file texts in tests: one thing at a time changed in a valid file.
#ifndef TEV_TESTS_HOST_MODEL_TEXT_H
#define TEV_TESTS_HOST_MODEL_TEXT_H

#include <gtest/gtest.h>

#include <string>

namespace hosttest {

// The text with the first `from` replaced by `to` (which must be there).
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace hosttest

#endif
