// What the host may read at an address the plug-in passed as a value: the
// process's memory map tells readable data from code and from memory that
// is not there. A word the plug-in did not mean as an address (what lies
// beyond the values a call passed) mostly points into code or nowhere.
#ifndef TEVHOST_BASE_PLUGIN_MEMORY_H
#define TEVHOST_BASE_PLUGIN_MEMORY_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tevhost {

class MemoryMap {
 public:
  // The map as it is now (/proc/self/maps; on Windows, VirtualQuery). Without a map every
  // address counts as readable data.
  static MemoryMap current();

  enum class Kind { kData, kCode, kMissing };
  // What the `size` bytes at the address are: readable data, code (in an
  // executable mapping), or not all readable.
  Kind at(const void* address, size_t size) const;
  // How many bytes from the address on can be read (0 when none).
  size_t readable_from(const void* address) const;

 private:
  struct Region {
    std::uintptr_t start, end;
    bool read, exec;
  };
  std::vector<Region> regions_;  // sorted, not overlapping
  bool known_ = false;
};

// "is code, not a value" / "cannot be read" for a kind other than kData.
const char* memory_problem(MemoryMap::Kind kind);

}  // namespace tevhost

#endif
