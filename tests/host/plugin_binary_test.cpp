// Plug-in files of the wrong kind told from their headers, for the Linux
// and the Windows loader alike: what the file is, and what to build.
#include "run/plugin_binary.h"

#include <gtest/gtest.h>

#include <string>

#include "binary_headers.h"

using hosttest::elf_header;
using hosttest::pe_header;
using tevhost::PluginPlatform;

namespace {

// One header to test: `what` names the case in failure traces, and `head` holds only the first
// bytes of the file.
struct BinaryCase {
  const char* what;
  // Some cases below are cut short or empty, so the helpers under test must cope with input
  // shorter than any header they look for.
  std::string head;
  const char* is;          // describe_binary
  const char* on_linux;    // in the advice of the Linux loader; "" when it takes the file
  const char* on_windows;  // in the advice of the Windows loader; "" when it takes the file
};

// The first seven cases are files that can be told apart, and each loader accepts only its own
// 32-bit x86 shared library. The last five are files that cannot be told: they expect no
// description and no advice from either loader. In "a PE offset past the end", "MZ" plus 0x3a zero
// bytes puts the bytes ff ff 00 00 at offset 0x3c, and the whole string is only 70 bytes long.
TEST(PluginBinary, WhatTheFileIsAndWhatToUseInstead) {
  const BinaryCase cases[] = {
      {"a Linux plug-in", elf_header(1, 3, 3), "a 32-bit x86 Linux shared object", "",
       "this test host loads Windows plug-ins (32-bit x86 DLLs): build the plug-in with the Windows "
       "SDK's toolchain file mingw-i686.cmake"},
      {"a Windows plug-in", pe_header(0x14c, true), "a 32-bit x86 Windows DLL",
       "this test host loads Linux plug-ins (32-bit x86 .so files): build the plug-in with the Linux "
       "SDK's toolchain file i386-linux.cmake, or run this DLL in the Windows test host",
       ""},
      {"a 64-bit Linux build", elf_header(2, 3, 62), "a 64-bit x86-64 Linux shared object",
       "plug-ins are 32-bit x86: configure the plug-in's build with the SDK's toolchain file "
       "i386-linux.cmake (in a new build directory, or with cmake --fresh",
       "this test host loads Windows plug-ins"},
      {"a 64-bit Windows build", pe_header(0x8664, true), "a 64-bit x86-64 Windows DLL",
       "this test host loads Linux plug-ins",
       "plug-ins are 32-bit x86: configure the plug-in's build "
       "with the SDK's toolchain file mingw-i686.cmake"},
      {"a 32-bit ARM build", elf_header(1, 3, 40), "a 32-bit ARM Linux shared object",
       "plug-ins are 32-bit x86", "this test host loads Windows plug-ins"},
      {"a Linux program", elf_header(1, 2, 3), "a 32-bit x86 Linux program",
       "a plug-in is a shared library: build it with tevkit_add_plugin (i386-linux.cmake)",
       "this test host loads Windows plug-ins"},
      {"a Windows program", pe_header(0x14c, false), "a 32-bit x86 Windows program",
       "this test host loads Linux plug-ins",
       "a plug-in is a shared library: build it with tevkit_add_plugin (mingw-i686.cmake)"},
      {"text", "this is not a shared object\n", "", "", ""},
      {"a cut ELF header",
       std::string("\x7f"
                   "ELF\x02",
                   5),
       "", "", ""},
      {"MZ without a PE header", std::string("MZ") + std::string(100, '\0'), "", "", ""},
      {"a PE offset past the end", "MZ" + std::string(0x3a, '\0') + "\xff\xff\x00\x00" + std::string(8, 'x'),
       "", "", ""},
      {"nothing", "", "", "", ""},
  };
  // SCOPED_TRACE tags every failure inside the loop with the case name, because the expected
  // strings alone are hard to tell apart.
  for (const BinaryCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(tevhost::describe_binary(c.head), c.is);
    // Every header goes to both loaders, so each case checks the Linux advice and the Windows
    // advice.
    const std::pair<PluginPlatform, std::string> loaders[] = {{PluginPlatform::kLinuxI386, c.on_linux},
                                                              {PluginPlatform::kWin32, c.on_windows}};
    for (const auto& [platform, says] : loaders) {
      const std::string advice = tevhost::wrong_binary_advice(c.head, platform);
      // An empty expectation means the advice itself must be empty: the loader takes the file, or
      // it cannot tell what the file is.
      if (says.empty()) {
        EXPECT_EQ(advice, "");
      } else {
        // rfind with position 0 matches only at the start. The advice must therefore open with "it
        // is <description>, and ", and the next check looks for the expected piece anywhere in it.
        EXPECT_EQ(advice.rfind("it is " + std::string(c.is) + ", and ", 0), 0u) << advice;
        EXPECT_NE(advice.find(says), std::string::npos) << advice;
      }
    }
  }
}

}  // namespace
