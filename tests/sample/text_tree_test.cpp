// The text tree the host reads for the sample: every message key with its
// values, and the menu, in each language the sample ships.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "sample/messages.h"

namespace {

namespace fs = std::filesystem;

// Strips spaces, tabs and CRs from both ends; text that is all blanks gives "".
std::string trim(std::string_view s) {
  std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  std::size_t e = s.find_last_not_of(" \t\r");
  return std::string(s.substr(b, e - b + 1));
}

// The conversions of a message text, in order: 'f' for a double (%f, %.Nf,
// %e, %g), 'd', 's', 'w'; "%%" is no conversion. '?' for anything else.
std::string conversions(std::string_view text) {
  // Worked example: "%.3f" skips the dot and the digits and reaches 'f', giving 'f'. A width
  // without a dot, as in "%5d", stops at '5' and gives '?', and so does a '%' at the very end.
  std::string kinds;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    ++i;
    if (i < text.size() && text[i] == '%') continue;
    if (i < text.size() && text[i] == '.') {
      ++i;
      while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    }
    char c = i < text.size() ? text[i] : '\0';
    kinds += (c == 'f' || c == 'e' || c == 'g') ? 'f' : (c == 'd' || c == 's' || c == 'w') ? c : '?';
  }
  return kinds;
}

// Reads "KEY = TEXT" lines; a key seen twice is recorded as a failure.
std::map<std::string, std::string> read_messages(const fs::path& path) {
  // A file that cannot be opened is recorded as a failure, and the result is then an empty map.
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  std::map<std::string, std::string> messages;
  std::string line;
  while (std::getline(in, line)) {
    std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    // The key runs up to the first blank, tab or '='. The '=' is looked for from there on, so "A =
    // x" gives the key "A" and the text "x".
    std::size_t end = t.find_first_of(" \t=");
    std::string key = t.substr(0, end);
    std::size_t eq = t.find('=', end == std::string::npos ? t.size() : end);
    EXPECT_NE(eq, std::string::npos) << path << ": no '=' in " << line;
    if (eq == std::string::npos) continue;
    // Anything but blanks between the key and the '=' fails the check: "A B = x" leaves "B" in
    // between.
    EXPECT_EQ(trim(t.substr(end, eq - end)), "") << path << ": key with a blank in " << line;
    // On a duplicate key, emplace keeps the first text and the check fails.
    EXPECT_TRUE(messages.emplace(key, trim(t.substr(eq + 1))).second) << path << ": " << key << " twice";
  }
  return messages;
}

// Accepts the text when each lead byte announces 0 to 3 continuation bytes by its top bits and
// each of those bytes has the form 10xxxxxx. A sequence cut off by the end of the text fails.
bool valid_utf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (n < 0 || i + n >= s.size()) return false;
    for (int k = 1; k <= n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    }
    i += n + 1;
  }
  return true;
}

class TextTree : public testing::TestWithParam<const char*> {
 protected:
  // The language directory under the text tree, e.g. TEV_SAMPLE_TEXT_TREE/japanese.
  fs::path dir() const { return fs::path(TEV_SAMPLE_TEXT_TREE) / GetParam(); }
};

TEST_P(TextTree, MessageFileHasEveryKeyWithItsValues) {
  auto messages = read_messages(dir() / kMessageFile);
  for (const SampleMessage& m : kSampleMessages) {
    auto it = messages.find(std::string(m.key));
    ASSERT_NE(it, messages.end()) << GetParam() << ": " << m.key << " missing";
    EXPECT_FALSE(it->second.empty()) << m.key;
    EXPECT_EQ(conversions(it->second), m.values) << GetParam() << ": " << m.key << " = " << it->second;
  }
  // Every expected key was found above and map keys are unique, so a larger map means keys that no
  // SampleMessage lists.
  EXPECT_EQ(messages.size(), kSampleMessages.size()) << "keys the sample never shows";
}

TEST_P(TextTree, MenuFileListsTheButtons) {
  std::ifstream in(dir() / "menus" / kMenuFile);
  ASSERT_TRUE(in);
  std::string line;
  std::string menu;
  std::set<std::string> buttons;
  while (std::getline(in, line)) {
    std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    // The first line that is neither blank nor a comment must be "menu NAME". Every later line is
    // a button name, then its label.
    if (menu.empty()) {
      ASSERT_EQ(t.rfind("menu ", 0), 0u) << line;
      menu = trim(t.substr(5));
      continue;
    }
    std::size_t end = t.find_first_of(" \t");
    ASSERT_NE(end, std::string::npos) << "button without a label: " << line;
    std::string label = trim(t.substr(end));
    // A label may hold two parts split by '|', and each part must be non-empty.
    std::size_t bar = label.find('|');
    EXPECT_FALSE(trim(label.substr(0, bar)).empty()) << line;
    if (bar != std::string::npos) {
      EXPECT_FALSE(trim(label.substr(bar + 1)).empty()) << line;
    }
    // The same button listed twice fails here, before the set is compared with kSampleButtons.
    EXPECT_TRUE(buttons.insert(t.substr(0, end)).second) << line;
  }
  EXPECT_EQ(menu, "sample");
  EXPECT_EQ(buttons, std::set<std::string>(kSampleButtons.begin(), kSampleButtons.end()));
}

TEST_P(TextTree, FilesAreUtf8) {
  for (fs::path p : {dir() / kMessageFile, dir() / "menus" / kMenuFile}) {
    std::ifstream in(p, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(valid_utf8(bytes)) << p;
    // Lines must end in LF alone: any CR fails, even inside valid UTF-8.
    EXPECT_EQ(bytes.find('\r'), std::string::npos) << p;
  }
}

// Each TextTree test runs once for each of the two language directories.
INSTANTIATE_TEST_SUITE_P(Languages, TextTree, testing::Values("usascii", "japanese"));

TEST(TextTreeReader, CountsConversions) {
  EXPECT_EQ(conversions("a %f b %.3f %e %g"), "ffff");
  EXPECT_EQ(conversions("100%% %d %s %w"), "dsw");
  EXPECT_EQ(conversions("%x"), "?");
}

}  // namespace
