// Win32 implementation of the platform services.
#include <windows.h>

#include <cstdlib>

#include "platform/platform.h"

extern "C" int plat_is_directory(const char* path) {
  if (path == nullptr) return 0;
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

// _putenv copies the entry into the environment.
extern "C" int plat_put_env_copy(const char* entry) { return _putenv(entry) == 0 ? 0 : -1; }
