// What the host may read at an address the plug-in passed: the regions of
// the memory map asked in order (the map itself comes from the platform).
#include "base/plugin_memory.h"

namespace tevhost {

MemoryMap::Kind MemoryMap::at(const void* address, size_t size) const {
  if (address == nullptr) return Kind::kMissing;
  if (!known_) return Kind::kData;
  if (readable_from(address) < size) return Kind::kMissing;
  auto p = reinterpret_cast<std::uintptr_t>(address);
  for (const Region& r : regions_)
    if (p >= r.start && p < r.end) return r.exec ? Kind::kCode : Kind::kData;
  return Kind::kMissing;
}

size_t MemoryMap::readable_from(const void* address) const {
  auto p = reinterpret_cast<std::uintptr_t>(address);
  if (!known_) return address == nullptr ? 0 : SIZE_MAX;
  size_t readable = 0;
  std::uintptr_t at = p;
  // Regions that follow each other without a gap read as one.
  for (const Region& r : regions_) {
    if (r.end <= at) continue;
    if (r.start > at || !r.read) break;
    readable += r.end - at;
    at = r.end;
  }
  return readable;
}

const char* memory_problem(MemoryMap::Kind kind) {
  switch (kind) {
    case MemoryMap::Kind::kData:
      return nullptr;
    case MemoryMap::Kind::kCode:
      return "points into code, not at a value";
    case MemoryMap::Kind::kMissing:
      break;
  }
  return "is not an address the host can read";
}

}  // namespace tevhost
