// What docs/host.md says the test host provides: the names in backticks
// in the first column of the table under "What the test host provides".
#ifndef TEV_TESTS_HOST_DOCUMENTED_H
#define TEV_TESTS_HOST_DOCUMENTED_H

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

namespace hosttest {

inline std::set<std::string> documented_as_provided(const std::string& docs) {
  std::ifstream in(docs);
  EXPECT_TRUE(in) << "cannot read " << docs;
  std::set<std::string> names;
  bool in_section = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("#", 0) == 0) in_section = line == "### What the test host provides";
    if (!in_section || line.rfind("| `", 0) != 0) continue;
    const std::string first = line.substr(1, line.find('|', 1) - 1);
    for (size_t at = first.find('`'); at != std::string::npos; at = first.find('`', at + 1)) {
      const size_t end = first.find('`', at + 1);
      names.insert(first.substr(at + 1, end - at - 1));
      at = end;
    }
  }
  return names;
}

}  // namespace hosttest

#endif
