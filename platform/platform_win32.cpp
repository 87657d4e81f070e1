// Win32 implementation of the platform services.
#include "platform/platform.h"

#include <windows.h>

extern "C" int plat_is_directory(const char* path) {
  if (path == nullptr) return 0;
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}
