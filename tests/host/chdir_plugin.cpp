// A plug-in that moves the process's working directory: at start-up it
// changes to the directory its base directory names, as a plug-in that
// works in a folder of its own may. The host's files of the command line
// must stay where they were named.
#include <unistd.h>

#include <cstdio>

#include "tev/tev_host.h"

extern "C" TEV_EXPORT int user_initialize_plus(TevWord, TevWord, const char*, const char*, TevWord, TevWchar*,
                                               const char* base_directory, TevWord, const char*, TevWord,
                                               TevWord, const HostEntry*, int, int) {
  const int moved = chdir(base_directory);
  std::printf("chdir: moved to the base directory: %s\n", moved == 0 ? "yes" : "no");
  return 0;
}

extern "C" TEV_EXPORT int user_terminate_plus(void) { return 0; }
