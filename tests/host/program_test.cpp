// The host program as a plug-in author runs it: loading plug-ins that are
// fine and plug-ins that are not, the start-up handshake and its report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binary_headers.h"
#include "paths.h"
#include "support/expect.h"
#include "support/run_host.h"
#include "support/temp_dir.h"

using hosttest::plugin_path;
using tevtest::run_host;

namespace {

// A path handed to the host, and a piece that the host's error output must contain.
struct BadPluginCase {
  const char* what;
  std::string file;
  const char* says;
};

TEST(HostProgram, PluginThatCannotBeUsedIsNamedAndExitsNonZero) {
  // The directory holds three bad files: text, a Windows DLL header and a 64-bit ELF header.
  // missing.so is never written, and the directory's own path stands for a path that is not a
  // file.
  tevtest::TempDir dir("bad_plugins");
  tevtest::write_file(dir / "text.so", "this is not a shared object\n");
  tevtest::write_file(dir / "windows.dll", hosttest::pe_header(0x14c, true));
  tevtest::write_file(dir / "wide.so", hosttest::elf_header(2, 3, 62));
  const BadPluginCase cases[] = {
      {"missing file", dir / "missing.so", "No such file"},
      {"not a shared object", dir / "text.so", "cannot load plug-in"},
      {"a directory", dir.path(), "not a file"},
      // Named for what they are, not in the system loader's words.
      {"a Windows DLL", dir / "windows.dll",
       "it is a 32-bit x86 Windows DLL, and this test host loads Linux plug-ins"},
      {"a 64-bit build", dir / "wide.so",
       "it is a 64-bit x86-64 Linux shared object, and plug-ins are 32-bit x86: configure the plug-in's "
       "build with the SDK's toolchain file i386-linux.cmake (in a new build directory, or with cmake "
       "--fresh"},
      {"lacks user_terminate_plus", plugin_path("half_plugin"), "does not export user_terminate_plus"},
  };
  for (const BadPluginCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The host gets only the plug-in path, so the only thing that can fail is loading that
    // plug-in.
    tevtest::ChildResult r = run_host({c.file});
    ASSERT_TRUE(r.exited);
    // Every unusable plug-in gives exit code 3, and the message names the path it was given.
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_NE(r.err.find(c.file), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // Neither a "start-up succeeded" nor a "start-up failed" line may appear, so the host must
    // stop before it calls user_initialize_plus.
    EXPECT_EQ(r.out.find("start-up"), std::string::npos) << "nothing may be started: " << r.out;
  }
}

// The entry-count line is matched without its number, so the check holds for any size of table.
// 211999430 is the version name 21 followed by the build code 1999430. The plug-in tries
// VornRunmode again with its context word plus one, and expects status -8. The final 8 is
// raw_plugin's user_terminate_plus returning printf's count for "raw END\n", which is eight
// characters.
TEST(HostProgram, StartsAndStopsARawPlugin) {
  tevtest::ChildResult r =
      run_host({plugin_path("raw_plugin"), "--base-dir", "some\\where", "--language", "3"});
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  tevtest::expect_in_order(
      r.out, {
                 "raw: version name 21, build code 1999430, base directory some\\where, language 3",
                 " entries, 0 out of order or twice",
                 "host: the plug-in's version is 211999430; accepted",
                 "raw: version info answered non-zero",
                 "raw: run mode 1 (status 0)",
                 "note: VornRunmode got the context word",
                 "raw: run mode with a wrong context word: status -8",
                 "host: start-up succeeded: user_initialize_plus returned 0",
                 "raw END",
                 "host: user_terminate_plus returned 8",
             });
}

TEST(HostProgram, FailedStartUpShowsStatusAndVersionMessage) {
  // With --version-name 20, raw_plugin's atoi("20") < 21 branch writes the version message and
  // returns -96, and the host exits 1.
  tevtest::ChildResult r = run_host({"--version-name", "20", plugin_path("raw_plugin")});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(
      r.out.find("start-up failed: user_initialize_plus returned -96; version message \"Mk21b|1999430\""),
      std::string::npos)
      << r.out;
  // A start-up that fails must not be followed by user_terminate_plus, whose output is "raw END".
  EXPECT_EQ(r.out.find("raw END"), std::string::npos) << "a plug-in that failed to start is not called again";
}

TEST(HostProgram, RefusedVersionFailsTheStartUp) {
  // --refuse-version makes tevdev_pass_version_info answer 0. raw_plugin then returns -1 without
  // writing its message buffer, and the host reports the buffer as empty.
  tevtest::ChildResult r = run_host({"--refuse-version", plugin_path("raw_plugin")});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("raw: version info answered 0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("returned -1; the message buffer is empty"), std::string::npos) << r.out;
}

// The cases are: no arguments, an option with no value, a language that is not a number, an
// unknown option, and two plug-ins. Each must exit 64 and print the usage line.
TEST(HostProgram, WrongCommandLines) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--language"},
      {"--language", "x", plugin_path("raw_plugin")},
      {"--no-such-option", plugin_path("raw_plugin")},
      {plugin_path("raw_plugin"), plugin_path("raw_plugin")},
  };
  for (const auto& args : cases) {
    tevtest::ChildResult r = run_host(args);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exit_code, 64) << r.err;
    EXPECT_NE(r.err.find("usage: tevhost"), std::string::npos) << r.err;
  }
}

TEST(HostProgram, TraceShowsTheHostCalls) {
  tevtest::ChildResult r = run_host({"--trace", plugin_path("raw_plugin")});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("trace: plug-in user_initialize_plus(0, 0, \"21\", \"1999430\""), std::string::npos)
      << r.out;
  // The host's own line must appear between the traced call and its traced return, so the trace
  // shows the host's output where it happens inside the call.
  EXPECT_NE(r.out.find("trace:   tevdev_pass_version_info(211999430) ...\nhost: the plug-in's version is "
                       "211999430; accepted\ntrace:   -> tevdev_pass_version_info -> 1"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("trace:   VornRunmode(&mode) -> 0  mode=1"), std::string::npos) << r.out;
}

}  // namespace
