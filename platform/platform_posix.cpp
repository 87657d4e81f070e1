// POSIX stand-ins for the Win32 services the library uses.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"

extern "C" int plat_is_directory(const char* path) {
  if (path == nullptr) return 0;
  std::string p(path);
  for (char& c : p)
    if (c == '\\') c = '/';
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

extern "C" int plat_put_env_copy(const char* entry) {
  const char* equals = entry != nullptr ? std::strchr(entry, '=') : nullptr;
  if (equals == nullptr || equals == entry) return -1;
  std::string name(entry, static_cast<size_t>(equals - entry));
  return setenv(name.c_str(), equals + 1, 1) == 0 ? 0 : -1;
}
