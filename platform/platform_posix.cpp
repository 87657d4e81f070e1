// POSIX stand-ins for the Win32 services the library uses.
#include "platform/platform.h"

#include <string>
#include <sys/stat.h>

extern "C" int plat_is_directory(const char* path) {
  if (path == nullptr) return 0;
  std::string p(path);
  for (char& c : p)
    if (c == '\\') c = '/';
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}
