// Writes outside the plug-in's working directory: which paths count as
// outside, and the notes a plug-in that writes there gets (which fail a
// --strict run, as a session test runs it), while its files are still
// written.
#include "api/write_watch.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "paths.h"
#include "support/expect.h"
#include "support/run_host.h"
#include "support/temp_dir.h"

using tevtest::run_host;

namespace {

// Every case is judged against the working directory "/work/s": "/work/s2/x.txt" is outside
// although its text begins with "/work/s", "/work//s/../x" climbs to "/work", the two device paths
// count as inside, and an empty path is not outside.
TEST(WriteWatch, WhichPathsAreOutsideTheDirectory) {
  struct Case {
    const char* path;
    bool outside;
  };
  const Case cases[] = {
      {"demo.dxf", false},        {"sub/demo.dxf", false},     {"./demo.dxf", false},
      {"sub/../demo.dxf", false}, {"/work/s/demo.dxf", false}, {"/work/s/./a/../b", false},
      {"/dev/null", false},       {"/dev/tty", false},         {"../x.txt", true},
      {"sub/../../x.txt", true},  {"/work/x.txt", true},       {"/work/s2/x.txt", true},
      {"/tmp/x.txt", true},       {"/work//s/../x", true},     {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(tevhost::outside_directory(c.path, "/work/s"), c.outside);
  }
}

TEST(WriteWatch, APluginWritingOutsideItsDirectoryIsNotedAndFailsAStrictRun) {
  tevtest::TempDir dir("write_watch");
  dir.make("session");
  // The link points at the temporary directory, the parent of session, so
  // "link/outside_through_link.txt" reads as inside by its text alone and is only noted if the
  // link is followed.
  ASSERT_EQ(symlink(dir.path().c_str(), (dir / "session/link").c_str()), 0);
  // Both host runs inherit this variable, which gives the plug-in its absolute path for open(); it
  // is removed afterwards so later tests do not see it.
  setenv("TEVHOST_TEST_OUTSIDE", (dir / "outside_open.txt").c_str(), 1);
  const std::string plugin = hosttest::plugin_path("write_plugin");
  // Both runs start in session, so the plug-in's "../" paths land in the temporary directory
  // itself.
  tevtest::ChildResult relaxed = run_host({plugin}, dir / "session");
  tevtest::ChildResult strict = run_host({"--strict", plugin}, dir / "session");
  unsetenv("TEVHOST_TEST_OUTSIDE");

  ASSERT_TRUE(relaxed.exited);
  EXPECT_EQ(relaxed.exit_code, 0) << relaxed.out << relaxed.err;
  ASSERT_TRUE(strict.exited);
  EXPECT_EQ(strict.exit_code, 6) << strict.out << strict.err;
  const std::string note = "note: the plug-in opens \"";
  // The notes follow the plug-in's order of writes; the ofstream note leaves the routine after "("
  // unchecked.
  tevtest::expect_in_order(
      strict.out, {note + "../outside_fopen.txt\" for writing, outside its working directory (fopen",
                   note + "../outside_ofstream.txt\" for writing, outside its working directory (",
                   note + dir.path() + "/outside_open.txt\" for writing, outside its working directory (open",
                   note + "link/outside_through_link.txt\" for writing, outside its working directory (fopen",
                   "write: done", "host: 4 notes; --strict fails the run"});
  // Name fragments, so that any note about these files fails, whatever the rest of its path.
  for (const char* inside : {"inside.txt", "inside_too", "/dev/null", "outside_read"})
    EXPECT_EQ(strict.out.find(note + inside), std::string::npos) << inside << " is no write outside";
  // Noted, not stopped: the files are there.
  for (const char* written :
       {"outside_fopen.txt", "outside_ofstream.txt", "outside_open.txt", "session/inside.txt"})
    EXPECT_EQ(tevtest::read_file(dir / written), "written\n") << written;
}

TEST(WriteWatch, ConfinedTheRunCannotWriteOutsideWhereTheKernelAllowsIt) {
  tevtest::TempDir dir("confine");
  dir.make("session");
  dir.make("pictures");
  setenv("TEVHOST_TEST_OUTSIDE", (dir / "outside_open.txt").c_str(), 1);
  tevtest::ChildResult r =
      run_host({"--confine", "--svg", dir / "pictures/picture.svg", hosttest::plugin_path("write_plugin")},
               dir / "session");
  unsetenv("TEVHOST_TEST_OUTSIDE");
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  // The note is given whether or not the kernel confined the run.
  EXPECT_NE(r.out.find("note: the plug-in opens \"../outside_fopen.txt\" for writing"), std::string::npos)
      << r.out;
  EXPECT_EQ(tevtest::read_file(dir / "session/inside.txt"), "written\n");
  EXPECT_NE(tevtest::read_file(dir / "pictures/picture.svg").find("<svg"), std::string::npos)
      << "the host's own outputs are written where they are asked for";
  // Without this message on stderr the kernel did confine the run, and the outside files are
  // expected to read empty; with it, they are written as in a run without --confine.
  const bool confined = r.err.find(
                            "tevhost: --confine: writes outside the working directory are noted, not "
                            "stopped: ") == std::string::npos;
  for (const char* outside : {"outside_fopen.txt", "outside_ofstream.txt", "outside_open.txt"})
    EXPECT_EQ(tevtest::read_file(dir / outside), confined ? "" : "written\n")
        << outside << (confined ? ": the kernel confined the run" : ": " + r.err);
}

}  // namespace
