// A plug-in written without the client library that writes files at
// start-up, inside its working directory and outside it, through each way
// the C and C++ libraries open a file for writing; the absolute path
// outside comes from TEVHOST_TEST_OUTSIDE.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "plugin_entry.h"
#include "tev/tev_host.h"
#include "tev/tev_types.h"

namespace {

void write_with_fopen(const char* path) {
  if (std::FILE* f = std::fopen(path, "w")) {
    std::fputs("written\n", f);
    std::fclose(f);
  }
}

void write_with_open(const char* path) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    if (write(fd, "written\n", 8) != 8) std::printf("write: short\n");
    close(fd);
  }
}

}  // namespace

extern "C" TEV_EXPORT int user_initialize_plus(TevWord, TevWord, const char*, const char*, TevWord, TevWchar*,
                                               const char*, TevWord, const char*, TevWord host_context,
                                               TevWord, const HostEntry* entry_table, int entry_count, int) {
  auto pass_version = testplugin::find_entry<int (*)(TevWord, int)>(entry_table, entry_count,
                                                                    "tevdev_pass_version_info_v", "write");
  if (pass_version(host_context, 211999430) == 0) return -1;
  // Inside: no note.
  write_with_fopen("inside.txt");
  write_with_fopen("sub/../inside_too.txt");
  write_with_open("/dev/null");
  if (std::FILE* f = std::fopen("../outside_read.txt", "r")) std::fclose(f);  // read only: no note
  // Outside.
  write_with_fopen("../outside_fopen.txt");
  std::ofstream("../outside_ofstream.txt") << "written\n";
  if (const char* outside = std::getenv("TEVHOST_TEST_OUTSIDE")) write_with_open(outside);
  write_with_fopen("link/outside_through_link.txt");  // where the test makes link a link out
  std::printf("write: done\n");
  return 0;
}

extern "C" TEV_EXPORT int user_terminate_plus(void) { return std::printf("write END\n"); }
