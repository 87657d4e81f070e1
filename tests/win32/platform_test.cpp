// The Windows platform layer for real, under Wine or on Windows: narrow
// texts through the system's ANSI code page (Wine takes it from LANG, so
// CTest runs this program once with an English and once with a Japanese
// locale), its lead bytes, EUC-JP for language 1 through Shift_JIS, and
// the fatal stop through RaiseException.
#include <windows.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/child.h"
#include "tev/tev_memory.h"
#include "tev/tev_text.h"

namespace {

std::string hex_units(const TevWchar* s) {
  std::string out;
  char item[8];
  for (int i = 0; s[i] != 0; ++i) {
    std::snprintf(item, sizeof item, "%s%04X", i ? " " : "", static_cast<unsigned>(s[i]));
    out += item;
  }
  return out;
}

std::string hex_bytes(const char* s) {
  std::string out;
  char item[8];
  for (size_t i = 0; s[i] != 0; ++i) {
    std::snprintf(item, sizeof item, "%s%02X", i ? " " : "", static_cast<unsigned char>(s[i]));
    out += item;
  }
  return out;
}

// A text both ways in a language, where the system's ANSI code page is
// `acp`: the units strtows gives, and the bytes wstostr gives back.
struct RoundTrip {
  unsigned acp;
  int language;
  const char* narrow;
  const char* units;
};

TEST(Win32Platform, NarrowTextsBothWaysThroughTheAnsiCodePage) {
  const RoundTrip cases[] = {
      {1252, 0, "\x41\xE9", "0041 00E9"},
      {1252, 2, "caf\xE9 \x80", "0063 0061 0066 00E9 0020 20AC"},
      {932, 0, "\x82\xA0\x41", "3042 0041"},  // a single-byte language, a double-byte code page
      {932, 0, "\xB1\x82\xA0", "FF71 3042"},
      {932, 1, "\xA4\xA2\x8E\xB1\x41", "3042 FF71 0041"},  // EUC-JP through Shift_JIS
      {932, 1, "\xB0\xA1\xA1\xA1", "4E9C 3000"},
  };
  int ran = 0;
  for (const RoundTrip& c : cases) {
    if (GetACP() != c.acp) continue;
    ++ran;
    auto child = tevtest::run_in_child([&] {
      lang_set(c.language);
      std::vector<TevWchar> wide(std::strlen(c.narrow) + 1, 0xAAAA);
      strtows(wide.data(), c.narrow);
      std::vector<char> back(3 * wide.size() + 1, '\x55');
      wstostr(back.data(), wide.data());
      std::printf("%s|%s", hex_units(wide.data()).c_str(), hex_bytes(back.data()).c_str());
    });
    EXPECT_TRUE(child.exited && child.exit_code == 0) << child.out << child.err;
    EXPECT_EQ(child.out, std::string(c.units) + "|" + hex_bytes(c.narrow))
        << "code page " << c.acp << ", language " << c.language;
  }
  if (ran == 0) GTEST_SKIP() << "no case for the ANSI code page " << GetACP();
}

TEST(Win32Platform, LeadBytesOfTheAnsiCodePage) {
  std::string leads;
  for (int b : {0x41, 0x80, 0x81, 0x9F, 0xA0, 0xA1, 0xDF, 0xE0, 0xFC, 0xFD})
    leads += plat_is_lead_byte(PLAT_CP_ACP, static_cast<unsigned char>(b)) ? '1' : '0';
  if (GetACP() == 932)
    EXPECT_EQ(leads, "0011000110");
  else if (GetACP() == 1252)
    EXPECT_EQ(leads, "0000000000");
  else
    GTEST_SKIP() << "no expectation for the ANSI code page " << GetACP();
}

// The fatal stop: exit status 2 and the library's line; with ALLOW_CRASH,
// the non-continuable exception at the point of failure, which ends the
// process as a crash (reported here as SIGABRT).
TEST(Win32Platform, FatalStopEndsTheProcessOrRaisesTheException) {
  auto stopped = tevtest::run_in_child([] {
    unsetenv("ALLOW_CRASH");
    getmem(-1);
  });
  EXPECT_TRUE(stopped.exited);
  EXPECT_EQ(stopped.exit_code, 2);
  EXPECT_EQ(stopped.out, "Serious internal error; cannot continue.\n");

  auto crashed = tevtest::run_in_child([] {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    setenv("ALLOW_CRASH", "0", 1);
    getmem(-1);
  });
  EXPECT_FALSE(crashed.exited) << crashed.out << crashed.err;
  EXPECT_EQ(crashed.signal, SIGABRT);
  EXPECT_EQ(crashed.out, "Allowing crash: crash()\n");
}

}  // namespace
