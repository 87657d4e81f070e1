// Message files, the texts made from them with their values, and the
// message host functions as a plug-in calls them.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "api/api.h"
#include "api/messages.h"
#include "base/plugin_memory.h"
#include "base/text_file.h"
#include "in_process.h"
#include "support/temp_dir.h"
#include "tev/tev_status.h"
#include "user/message_file.h"

using hosttest::InProcessHost;
using tevhost::kContext;
using tevhost::MessageValues;
namespace api = tevhost::api;

namespace {

// A row for format_message; a null shown means the output text is not compared.
struct FormatCase {
  const char* what;
  const char* text;
  int status;
  const char* shown;
  const char* problem;  // part of the problem text, when status is not 0
};

TEST(MessageFormat, FillsInEachValueOrSaysWhatIsWrong) {
  static const double d1 = 10.0, d2 = -0.5, d3 = 1e300;
  static const int i1 = -42;
  static const char narrow[] = "narrow";
  // The wide text ends in a non-ASCII letter, to check that it comes out as UTF-8 (C3 A9).
  static const char16_t wide[] = u"wide \u00e9";
  // Rows using "none" get a null at value 1, which is how the null-address case arises.
  const MessageValues doubles = {&d1, &d2, &d1};
  const MessageValues ten = {&d1, &d1, &d1, &d1, &d1, &d1, &d1, &d1, &d1, &d1};
  // %d reads an int, %s a narrow text and %w a wide text of char16_t units.
  const MessageValues mixed = {&i1, narrow, wide, &d1};
  const MessageValues none = {};
  struct Row {
    FormatCase c;
    const MessageValues* values;
  };
  const Row rows[] = {
      {{"one double", "Diameter: %f", 0, "Diameter: 10.000000", ""}, &doubles},
      {{"three doubles", "(%f, %f, %f)", 0, nullptr, ""}, &doubles},
      {{"width and precision", "[%8.2f|%-6.1f|%+.0f]", 0, "[   10.00|-0.5  |+10]", ""}, &doubles},
      {{"int, narrow, wide, %lf", "%d %s %w %lf", 0, "-42 narrow wide \xC3\xA9 10.000000", ""}, &mixed},
      {{"percent sign", "100%% sure", 0, "100% sure", ""}, &none},
      {{"no values", "Select a surface.", 0, "Select a surface.", ""}, &none},
      {{"unknown conversion", "a %q b", TEV_TK_MSG_FMT_ERROR, "a %q b", "unknown conversion \"%q\""},
       &doubles},
      {{"null value address", "x %f", TEV_TK_MSG_FMT_ERROR, "x %f", "value 1 (%f) has a null address"},
       &none},
      {{"eleven values", "%f%f%f%f%f%f%f%f%f%f%f", TEV_TK_MSG_FMT_ERROR, nullptr, "more than 10 values"},
       &ten},
      {{"precision of three digits", "%.100f", TEV_TK_MSG_FMT_ERROR, "%.100f", "more than two digits"},
       &doubles},
      {{"text ends in a conversion", "50 %", TEV_TK_MSG_FMT_ERROR, "50 %", "ends inside a conversion"},
       &doubles},
  };
  // Words that are not addresses of values: what lies beyond the values a
  // call passed. A function's address is code; 16 is no memory at all.
  const MessageValues into_code = {&d1, reinterpret_cast<const void*>(&tevhost::parse_message_file)};
  const MessageValues nowhere = {&d1, reinterpret_cast<const void*>(static_cast<uintptr_t>(16))};
  const Row more_rows[] = {
      {{"a value word in code", "%f and %f", TEV_TK_MSG_FMT_ERROR, "10.000000 and %f",
        "value 2 (%f) points into code, not at a value; the message may ask for more values than the call "
        "passed"},
       &into_code},
      {{"a value word nowhere", "%f and %d", TEV_TK_MSG_FMT_ERROR, "10.000000 and %d",
        "value 2 (%d) is not an address the host can read; the message may ask for more values than the call "
        "passed"},
       &nowhere},
      {{"a text nowhere", "%f %s", TEV_TK_MSG_FMT_ERROR, "10.000000 %s", "value 2 (%s) is not an address"},
       &nowhere},
  };
  std::vector<Row> all(std::begin(rows), std::end(rows));
  all.insert(all.end(), std::begin(more_rows), std::end(more_rows));
  // Under qemu-i386 the process's map shows code without its execute
  // permission, so code cannot be told from data there.
  const bool code_shows = tevhost::MemoryMap::current().at(into_code[1], 1) == tevhost::MemoryMap::Kind::kCode;
  for (const Row& row : all) {
    SCOPED_TRACE(row.c.what);
    if (row.values == &into_code && !code_shows) continue;
    std::string out, problem;
    EXPECT_EQ(tevhost::format_message(row.c.text, *row.values, &out, &problem), row.c.status) << problem;
    if (row.c.shown) {
      EXPECT_EQ(out, row.c.shown);
    }
    if (row.c.status != 0) {
      EXPECT_NE(problem.find(row.c.problem), std::string::npos) << problem;
    }
  }
  // A huge value is written in full, not cut at some buffer size.
  const MessageValues huge = {&d3};
  std::string out, problem;
  EXPECT_EQ(tevhost::format_message("%f", huge, &out, &problem), 0);
  char expected[400];
  std::snprintf(expected, sizeof expected, "%f", d3);
  EXPECT_EQ(out, expected);
  EXPECT_EQ(out.size(), 301u + 7u);
}

// A wide text at an address that is not aligned for its units (a
// plug-in's packed record) is read as it lies.
TEST(MessageFormat, AWideTextAtAnOddAddressIsReadAsItLies) {
  // alignas(4) makes bytes + 1 an odd address, so the copied char16_t units lie unaligned.
  alignas(4) unsigned char bytes[16] = {};
  const char16_t wide[] = u"ab";
  // sizeof wide is 6 bytes and includes the terminating unit.
  std::memcpy(bytes + 1, wide, sizeof wide);
  const MessageValues values = {bytes + 1};
  std::string out, problem;
  EXPECT_EQ(tevhost::format_message("[%w]", values, &out, &problem), 0) << problem;
  EXPECT_EQ(out, "[ab]");
}

TEST(MessageFile, KeysTextsCommentsAndMalformedLines) {
  tevhost::MessageFile f = tevhost::parse_message_file(
      "\xEF\xBB\xBF# comment\r\n"
      "\n"
      "Dia = Diameter: %f\r\n"
      "  Spaced   =   text with = inside  \n"
      "Empty =\n"
      "no equals sign\n"
      "= no key\n"
      "two words = x\n"
      "Dia = again\n",
      "m.txt");
  // Blanks around the key and the text are dropped; only the first "=" splits, and an empty text
  // is kept.
  EXPECT_EQ(f.texts.at("Dia"), "Diameter: %f");
  EXPECT_EQ(f.texts.at("Spaced"), "text with = inside");
  EXPECT_EQ(f.texts.at("Empty"), "");
  // Only Dia, Spaced and Empty survive; the second Dia is noted and the first one is kept.
  EXPECT_EQ(f.texts.size(), 3u);
  ASSERT_EQ(f.problems.size(), 4u);
  EXPECT_EQ(f.problems[0], "m.txt:6: expected KEY = TEXT");
  EXPECT_EQ(f.problems[1], "m.txt:7: expected a key before \"=\"");
  EXPECT_EQ(f.problems[2], "m.txt:8: a key has no blanks in it: \"two words\"");
  EXPECT_EQ(f.problems[3], "m.txt:9: key Dia is listed again; the first one counts");
}

TEST(MessageFormat, ATextIsReadNoFurtherThanReadableMemory) {
  // A text without a terminator at the very end of readable memory.
  const long page = sysconf(_SC_PAGESIZE);
  // Two pages: the second is made unreadable so that the text runs up to the edge of readable
  // memory.
  char* area =
      static_cast<char*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(area, MAP_FAILED);
  ASSERT_EQ(mprotect(area + page, page, PROT_NONE), 0);
  // "abc" fills the last three bytes of the first page with no terminator after it.
  char* text = area + page - 3;
  std::memcpy(text, "abc", 3);
  const MessageValues values = {text};
  std::string out, problem;
  EXPECT_EQ(tevhost::format_message("[%s]", values, &out, &problem), TEV_TK_MSG_FMT_ERROR);
  // What could be read is kept in the output, and the problem says the text had no end in readable
  // memory.
  EXPECT_EQ(out, "[abc]");
  EXPECT_EQ(problem, "value 1 (%s) runs into memory the host cannot read before its end");
  munmap(area, 2 * page);
}

// Every key the sample uses, with the number of values it takes.
TEST(MessageFile, TheSampleMessagesFormatWithTheirValuesInEveryLanguage) {
  struct Key {
    const char* key;
    int values;
  };
  const Key keys[] = {{"-MenuBar", 0},     {"-sample", 0},   {"-sample_Help", 0}, {"HoleHLT", 0},
                      {"SelArc", 0},       {"MyInvalid", 0}, {"Dia", 1},          {"DoubleVal", 1},
                      {"DoubleVector", 3}, {"ArcCenter", 3}, {"SelHole", 0},      {"Invalid", 0},
                      {"SelSurf", 0}};
  static const double v[3] = {1, 2, 3};
  for (const char* language : {"usascii", "japanese"}) {
    SCOPED_TRACE(language);
    std::string path = std::string(TEVHOST_SAMPLE_TEXT_TREE) + "/" + language + "/ex4msg.txt";
    std::string text, why;
    ASSERT_TRUE(tevhost::read_text_file(path, &text, &why)) << why;
    tevhost::MessageFile f = tevhost::parse_message_file(text, path);
    // gtest evaluates the streamed message only on failure, so front() is reached only when
    // problems is not empty.
    EXPECT_TRUE(f.problems.empty()) << f.problems.front();
    for (const Key& k : keys) {
      SCOPED_TRACE(k.key);
      ASSERT_EQ(f.texts.count(k.key), 1u);
      // All ten start null, and only the first k.values get an address.
      MessageValues values{};
      for (int i = 0; i < k.values; ++i) values[i] = &v[i];
      // Exactly the values the sample passes: one conversion more would
      // meet a null address.
      std::string out, problem;
      EXPECT_EQ(tevhost::format_message(f.texts.at(k.key), values, &out, &problem), 0) << problem;
    }
  }
}

class MessageCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    base.make("text/usascii");
    tevtest::write_file(base / "text/usascii/m.txt",
                        "Dia = Diameter: %f\nVec = (%f, %f, %f)\nBad = %f and %x\nLong = " +
                            std::string(1500, 'x') + "\nMixed = %d %s %w\nbroken line\n");
    text_dir = base.path() + "\\text\\usascii\\";
  }
  tevtest::TempDir base{"messages_test"};
  std::string text_dir;
  InProcessHost h;
};

TEST_F(MessageCalls, DisplayShowsTheMessageWithItsValues) {
  const double dia = 10.0, x = 1, y = -2, z = 3.5;
  const int n = 7;
  const char* s = "abc";
  const char16_t* w = u"d\u00e9f";
  const char* dir = text_dir.c_str();
  // TevMessageDisplay takes ten value addresses before the directory; the ones a message does not
  // use are null.
  EXPECT_EQ(api::TevMessageDisplay(kContext, u"m.txt", "Dia", &dia, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, dir),
            0);
  EXPECT_EQ(api::TevMessageDisplay(kContext, u"m.txt", "Vec", &x, &y, &z, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, dir),
            0);
  EXPECT_EQ(api::TevMessageDisplay(kContext, u"m.txt", "Mixed", &n, s, w, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, dir),
            0);
  std::string t = h.transcript();
  EXPECT_NE(t.find("message: Diameter: 10.000000\n"), std::string::npos) << t;
  EXPECT_NE(t.find("message: (1.000000, -2.000000, 3.500000)\n"), std::string::npos) << t;
  EXPECT_NE(t.find("message: 7 abc d\xC3\xA9"
                   "f\n"),
            std::string::npos)
      << t;
  // The malformed line of the file is noted once, not at every message.
  size_t first = t.find("m.txt:6: expected KEY = TEXT");
  ASSERT_NE(first, std::string::npos) << t;
  EXPECT_EQ(t.find("m.txt:6: expected KEY = TEXT", first + 1), std::string::npos) << t;
}

TEST_F(MessageCalls, MissingFilesKeysAndBadInputsGiveAStatusAndANote) {
  const double d = 1;
  const char* dir = text_dir.c_str();
  // The lambda's last parameter d is the directory, hiding the double d inside it.
  auto display = [&](const char16_t* file, const char* key, const void* v1, const char* d) {
    return api::TevMessageDisplay(kContext, file, key, v1, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, d);
  };
  struct Row {
    const char* what;
    int status;
    int expected;
    const char* note;
  };
  // Each display call runs as the array is built, before the transcript is read.
  const Row rows[] = {
      {"missing key", display(u"m.txt", "Nope", &d, dir), TEV_TK_MSG_NOT_FOUND, "no message \"Nope\" in "},
      {"missing file", display(u"none.txt", "Dia", &d, dir), TEV_TK_CANT_OPEN, "none.txt: no such file"},
      {"null file", display(nullptr, "Dia", &d, dir), TEV_TK_BAD_INPUTS, "the message file name is null"},
      {"null key", display(u"m.txt", nullptr, &d, dir), TEV_TK_BAD_INPUTS, "the message key is null"},
      {"no text directory", display(u"m.txt", "Dia", &d, nullptr), TEV_TK_INVALID_DIR, "no text directory"},
      {"missing value", display(u"m.txt", "Dia", nullptr, dir), TEV_TK_MSG_FMT_ERROR, "has a null address"},
      {"unknown conversion", display(u"m.txt", "Bad", &d, dir), TEV_TK_MSG_FMT_ERROR,
       "unknown conversion \"%x\""},
  };
  std::string t = h.transcript();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(r.status, r.expected);
    EXPECT_NE(t.find(r.note), std::string::npos) << t;
  }
  // A message made only in part is still shown, with the bad part as written.
  EXPECT_NE(t.find("message: 1.000000 and %x\n"), std::string::npos) << t;
  // The first "message: Diameter" in the transcript is the one that keeps "%f", so the call with a
  // null value made up no number.
  EXPECT_EQ(t.find("message: Diameter"), t.find("message: Diameter: %f"))
      << "no value made up for a null address";
}

TEST_F(MessageCalls, ToBufferWritesTheWideTextAndCutsOverlongOnes) {
  const double dia = 2.5;
  // Eight extra units filled with 0x7777 show whether anything is written past the buffer limit.
  TevWchar buffer[tevhost::kMessageBufferUnits + 8];
  for (TevWchar& u : buffer) u = 0x7777;
  const char* dir = text_dir.c_str();
  EXPECT_EQ(api::TevMessageToBuffer(kContext, buffer, u"m.txt", "Dia", &dia, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, dir),
            0);
  // The buffer holds a terminated UTF-16 text of the formatted message.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buffer)), u"Diameter: 2.500000");
  EXPECT_EQ(h.transcript().find("message: Diameter"), std::string::npos) << "into the buffer, not shown";

  for (TevWchar& u : buffer) u = 0x7777;
  EXPECT_EQ(api::TevMessageToBuffer(kContext, buffer, u"m.txt", "Long", nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, dir),
            TEV_TK_MSG_TOO_LONG);
  EXPECT_EQ(buffer[tevhost::kMessageBufferUnits - 1], 0);
  EXPECT_EQ(buffer[tevhost::kMessageBufferUnits], 0x7777) << "nothing written past the limit";

  // Reset so the empty text a failed lookup writes can be seen.
  buffer[0] = 0x7777;
  EXPECT_EQ(api::TevMessageToBuffer(kContext, buffer, u"m.txt", "Nope", nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, dir),
            TEV_TK_MSG_NOT_FOUND);
  EXPECT_EQ(buffer[0], 0) << "a failed lookup leaves an empty text";
  // A null buffer is refused as bad input.
  EXPECT_EQ(api::TevMessageToBuffer(kContext, nullptr, u"m.txt", "Dia", &dia, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, dir),
            TEV_TK_BAD_INPUTS);
  api::TevMessageClear(kContext);  // declared void, as its entry: the message area is cleared
  EXPECT_NE(h.transcript().find("message: (the message area is cleared)\n"), std::string::npos);
}

}  // namespace
