// The process's memory map on Windows: its committed regions, walked with
// VirtualQuery from the lowest address to the highest.
#include <windows.h>

#include "base/plugin_memory.h"

namespace tevhost {

namespace {

constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                            PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
constexpr DWORD kExecutable = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

}  // namespace

MemoryMap MemoryMap::current() {
  MemoryMap map;
  map.known_ = true;
  MEMORY_BASIC_INFORMATION info;
  const char* at = nullptr;
  while (VirtualQuery(at, &info, sizeof info) == sizeof info) {
    const auto start = reinterpret_cast<std::uintptr_t>(info.BaseAddress);
    const std::uintptr_t end = start + info.RegionSize;
    if (end <= start) break;  // the top of the address space
    if (info.State == MEM_COMMIT) {
      // A guard page cannot be read without moving the stack's guard.
      const bool read = (info.Protect & kReadable) != 0 && (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) == 0;
      map.regions_.push_back({start, end, read, (info.Protect & kExecutable) != 0});
    }
    at = reinterpret_cast<const char*>(end);
  }
  return map;
}

}  // namespace tevhost
