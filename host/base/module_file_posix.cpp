// POSIX form: the dynamic loader's dladdr.
#include "base/module_file.h"

#include <dlfcn.h>

#include <cstring>

namespace tevhost {

bool in_module_file(std::uintptr_t address, const char* file_name) {
  Dl_info info{};
  if (address == 0 || file_name == nullptr || *file_name == '\0' ||
      dladdr(reinterpret_cast<void*>(address), &info) == 0 || info.dli_fname == nullptr)
    return false;
  const char* slash = std::strrchr(info.dli_fname, '/');
  return std::strcmp(slash != nullptr ? slash + 1 : info.dli_fname, file_name) == 0;
}

}  // namespace tevhost
