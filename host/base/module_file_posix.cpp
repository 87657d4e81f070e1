// POSIX form: the dynamic loader's dladdr.
#include "base/module_file.h"

#include <dlfcn.h>

#include <cstring>

namespace tevhost {

// Not checked by the address sanitizer, and without paths' file_name(): a
// signal handler calls this on a stack where frames broken off by a jump
// may have left the sanitizer's marks behind.
__attribute__((no_sanitize("address"))) bool in_module_file(std::uintptr_t address, const char* file_name) {
  Dl_info info{};
  if (address == 0 || file_name == nullptr || *file_name == '\0' ||
      dladdr(reinterpret_cast<void*>(address), &info) == 0 || info.dli_fname == nullptr)
    return false;
  const char* slash = std::strrchr(info.dli_fname, '/');
  return std::strcmp(slash != nullptr ? slash + 1 : info.dli_fname, file_name) == 0;
}

}  // namespace tevhost
