// The unified diff --expect shows: the hunks `diff -u` would show.
#include <gtest/gtest.h>

#include <string>

#include "base/unified_diff.h"

namespace {

// One case: the two texts and the hunks expected between them. An empty diff means the texts are
// equal, and then unified_diff is expected to return "" with no "---" and "+++" lines at all.
struct DiffCase {
  const char* what;
  std::string from, to;
  std::string diff;  // without the two file lines
};

// Lines from..to inclusive, each the prefix then the number; numbered(1, 3, "a") gives
// "a1\na2\na3\n", and from greater than to gives "".
std::string numbered(int from, int to, const char* prefix = "") {
  std::string text;
  for (int i = from; i <= to; ++i) text += prefix + std::to_string(i) + "\n";
  return text;
}

TEST(UnifiedDiff, HunksWithThreeLinesOfContext) {
  const DiffCase cases[] = {
      {"equal", "a\nb\n", "a\nb\n", ""},
      {"one line changed", "a\nb\nc\n", "a\nB\nc\n", "@@ -1,3 +1,3 @@\n a\n-b\n+B\n c\n"},
      {"a line added at the end", "a\n", "a\nb\n", "@@ -1 +1,2 @@\n a\n+b\n"},
      {"a line taken from the start", "a\nb\n", "b\n", "@@ -1,2 +1 @@\n-a\n b\n"},
      {"from nothing", "", "a\n", "@@ -0,0 +1 @@\n+a\n"},
      {"changes far apart: two hunks", numbered(1, 20), "x\n" + numbered(2, 19) + "y\n",
       "@@ -1,4 +1,4 @@\n-1\n+x\n 2\n 3\n 4\n@@ -17,4 +17,4 @@\n 17\n 18\n 19\n-20\n+y\n"},
      {"changes close together: one hunk", numbered(1, 10), "1\n2\nX\n4\n5\n6\n7\nY\n9\n10\n",
       "@@ -1,10 +1,10 @@\n 1\n 2\n-3\n+X\n 4\n 5\n 6\n 7\n-8\n+Y\n 9\n 10\n"},
  };
  for (const DiffCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string diff = tevhost::unified_diff(c.from, c.to, "expected", "actual");
    // The two file lines are expected only when there is a difference to show.
    if (c.diff.empty()) {
      EXPECT_EQ(diff, "");
    } else {
      EXPECT_EQ(diff, "--- expected\n+++ actual\n" + c.diff);
    }
  }
}

TEST(UnifiedDiff, TextsThatDifferEverywhereStillGiveADiff) {
  // More differing lines than the search for the fewest changes takes on.
  std::string from = numbered(1, 3000, "a"), to = numbered(1, 3000, "b");
  std::string diff = tevhost::unified_diff(from, to, "expected", "actual");
  // rfind at position 0 tests for a prefix: a single hunk spanning all 3000 lines of both texts,
  // opening with the removal of a1.
  EXPECT_EQ(diff.rfind("--- expected\n+++ actual\n@@ -1,3000 +1,3000 @@\n-a1\n", 0), 0u)
      << diff.substr(0, 200);
  // The last added line being present shows the diff runs to the end rather than stopping early.
  EXPECT_NE(diff.find("\n+b3000\n"), std::string::npos);
}

}  // namespace
