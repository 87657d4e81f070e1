// The formatter and the conversions when the heap fails: the 1st, 2nd, ...
// heap request of an operation fails in turn, until the operation gets
// through without a failure. Each attempt runs in a fresh process, which
// then runs the operation once more with a working heap.
//
// A failed attempt ends in a clean refusal (the formatter's null or 0) or,
// where the library can do without the memory, in the same result as
// without failures; either way the process goes on, and the retry gives
// the same result, and leaves the same blocks in the chain, as a process
// where nothing failed: no block lost, none twice, the chain sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "memory/injected_heap.h"
#include "support/child.h"
#include "tev/tev_text.h"

namespace {

constexpr const char* kOutOfMemoryLine =
    " Serious error - out of virtual memory. Starting recovery attempt.\n";

// What one run of an operation left: its result as text, and the sizes of
// the blocks in the chain (the library keeps its buffers and tables for
// good; which ones, and how large, must not depend on a failure on the way).
struct Run {
  std::string result;
  std::string blocks;
};

std::string chain_sizes() {
  std::string problem;
  std::vector<void*> blocks = tev::mem::walk_chain(&problem);
  if (!problem.empty()) return "broken chain: " + problem;
  std::vector<int32_t> sizes;
  for (void* b : blocks) sizes.push_back(tev::mem::area_of(b)->user_bytes);
  std::sort(sizes.begin(), sizes.end());
  std::string text;
  for (int32_t s : sizes) text += std::to_string(s) + " ";
  return text;
}

struct Operation {
  const char* label;
  int language;
  std::function<std::string()> run;  // the result as text
};

// The result lines of a child: "first|retry|blocks" after whatever the
// library printed.
struct Attempt {
  bool exited = false;
  int failures = 0;
  std::string first, retry, blocks, printed;
};

Attempt attempt(const Operation& op, long fail_at) {
  auto child = tevtest::run_in_child([&] {
    lang_set(op.language);
    std::string first;
    int failures = 0;
    {
      tevtest::InjectedHeap heap;
      heap.fail_at(fail_at);
      first = op.run();
      failures = static_cast<int>(heap.failures());
    }
    const std::string retry = op.run();
    std::printf("\n@%d\n%s\n%s\n%s", failures, first.c_str(), retry.c_str(), chain_sizes().c_str());
  });
  Attempt a;
  a.exited = child.exited && child.exit_code == 0;
  const size_t at = child.out.rfind("\n@");
  if (at == std::string::npos) return a;
  a.printed = child.out.substr(0, at);
  std::string rest = child.out.substr(at + 2);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = rest.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(rest.substr(start, nl - start));
  lines.push_back(rest.substr(start));
  if (lines.size() != 4) return a;
  a.failures = std::stoi(lines[0]);
  a.first = lines[1];
  a.retry = lines[2];
  a.blocks = lines[3];
  return a;
}

std::string text_or_null(const char* text) { return text != nullptr ? text : "(null)"; }

std::string hex(const TevWchar* units) {
  std::string out;
  char item[8];
  for (; *units != 0; ++units) {
    std::snprintf(item, sizeof item, "%04X ", static_cast<unsigned>(*units));
    out += item;
  }
  return out;
}

std::string hex(const char* bytes) {
  std::string out;
  char item[8];
  for (; *bytes != 0; ++bytes) {
    std::snprintf(item, sizeof item, "%02X ", static_cast<unsigned char>(*bytes));
    out += item;
  }
  return out;
}

const std::u16string& long_wide() {
  static const std::u16string text = [] {
    std::u16string t;
    // Characters that EUC-JP holds, so that language 1 prints nothing.
    for (int i = 0; i < 900; ++i) t += static_cast<char16_t>(u"a\u00D7\u3042\uFF71\u4E9C\u0416"[i % 6]);
    return t;
  }();
  return text;
}

const std::string& long_narrow(int language) {
  static const std::string cp1252 = [] {
    std::string t;
    for (int i = 0; i < 700; ++i) t += static_cast<char>(0x20 + i % 0xDF);
    return t;
  }();
  static const std::string euc = [] {
    std::string t;
    for (int i = 0; i < 300; ++i) t += i % 3 == 0 ? "A" : i % 3 == 1 ? "\xA4\xA2" : "\x8E\xB1";
    return t;
  }();
  return language == 1 ? euc : cp1252;
}

std::string to_narrow(const std::u16string& wide) {
  std::vector<char> dst(3 * wide.size() + 1);
  wstostr(dst.data(), wide.c_str());
  return hex(dst.data());
}

std::string to_wide(const std::string& narrow) {
  std::vector<TevWchar> dst(narrow.size() + 1);
  strtows(dst.data(), narrow.c_str());
  return hex(dst.data());
}

const Operation kOperations[] = {
    {"tev_sprintf growing every buffer", 0,
     [] {
       return text_or_null(tev_sprintf(nullptr, TEV_OWN_FORMAT("%s|%-700d|%ws|%pd|%.900f|%e|%c"), long_narrow(0).c_str(), 42,
                                       long_wide().c_str(), "a/b|c", 1.5, 12345.678, 'z'));
     }},
    {"tev_sprintf into a destination", 1,
     [] {
       static char dest[8000];
       return text_or_null(tev_sprintf(dest, TEV_OWN_FORMAT("%ws %s %d"), long_wide().c_str(), "tail", 7));
     }},
    {"tev_swprintf", 0,
     [] {
       static TevWchar dest[8000];
       const int n = tev_swprintf(dest, TEV_OWN_FORMAT("%s|%ws|%d"), long_narrow(0).c_str(), long_wide().c_str(), 1999430);
       return std::to_string(n) + (n > 0 ? " " + hex(dest) : "");
     }},
    {"wstostr, language 0", 0, [] { return to_narrow(long_wide()); }},
    {"strtows, language 0", 0, [] { return to_wide(long_narrow(0)); }},
    {"wstostr, language 1", 1, [] { return to_narrow(long_wide()); }},
    {"strtows, language 1", 1, [] { return to_wide(long_narrow(1)); }},
    {"wstostr, language 4", 4, [] { return to_narrow(long_wide()); }},
    {"strtows, language 8", 8, [] { return to_wide("\xB0\xA1\x41\xC7\xD1"); }},
};

TEST(TextOutOfMemory, EveryHeapRequestMayFail) {
  for (const Operation& op : kOperations) {
    SCOPED_TRACE(op.label);
    const Attempt reference = attempt(op, 0);
    ASSERT_TRUE(reference.exited);
    ASSERT_EQ(reference.failures, 0);
    ASSERT_EQ(reference.printed, "");
    ASSERT_NE(reference.first, "(null)");
    ASSERT_EQ(reference.retry, reference.first);
    for (long n = 1;; ++n) {
      SCOPED_TRACE(testing::Message() << "request " << n);
      const Attempt a = attempt(op, n);
      ASSERT_TRUE(a.exited);
      // A refusal, or the same result: nothing in between.
      const bool refused = a.first == "(null)" || a.first == "0";
      EXPECT_TRUE(refused || a.first == reference.first) << a.first;
      EXPECT_EQ(a.retry, reference.first);
      EXPECT_EQ(a.blocks, reference.blocks);
      if (a.failures == 0) {
        EXPECT_EQ(a.printed, "");
        break;
      }
      // The failed request is reported once; the growth that needed it may
      // add its own line.
      EXPECT_EQ(a.printed.rfind(kOutOfMemoryLine, 0), 0u) << a.printed;
      ASSERT_LT(n, 200);
    }
  }
}

}  // namespace
