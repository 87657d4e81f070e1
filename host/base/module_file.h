// Which loaded module an address belongs to, told by the file it was
// loaded from.
#ifndef TEVHOST_BASE_MODULE_FILE_H
#define TEVHOST_BASE_MODULE_FILE_H

#include <cstdint>

namespace tevhost {

// Whether the address lies in a module loaded from a file of that name
// (without its directory), as the dynamic loader knows it. This works
// while the module's constructors run, before its load returns. Allocates
// nothing: a signal handler may call it.
bool in_module_file(std::uintptr_t address, const char* file_name);

}  // namespace tevhost

#endif
