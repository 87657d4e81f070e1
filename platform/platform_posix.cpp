// POSIX stand-ins for the Win32 services the library uses.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

// Works on a heap copy so that backslashes can become slashes before stat; a null path, a failed
// copy or a failed stat all give 0.
extern "C" int plat_is_directory(const char* path) {
  if (path == nullptr) return 0;
  char* p = strdup(path);  // malloc'd: no exception can leave here
  if (p == nullptr) return 0;
  for (char* c = p; *c != '\0'; ++c)
    if (*c == '\\') *c = '/';
  struct stat st;
  const int is_directory = stat(p, &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
  std::free(p);
  return is_directory;
}

extern "C" int plat_put_env_copy(const char* entry) {
  const char* equals = entry != nullptr ? std::strchr(entry, '=') : nullptr;
  if (equals == nullptr || equals == entry) return -1;
  // setenv takes the name alone, so the name is copied up to the first '='. For example, "A=b=c"
  // sets A to "b=c" and replaces any earlier value of A.
  char* name = strndup(entry, static_cast<size_t>(equals - entry));
  if (name == nullptr) return -1;
  const int result = setenv(name, equals + 1, 1) == 0 ? 0 : -1;
  std::free(name);
  return result;
}
