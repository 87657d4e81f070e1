// The process's memory map on Linux, from /proc/self/maps.
#include <cstdio>
#include <fstream>

#include "base/plugin_memory.h"

namespace tevhost {

MemoryMap MemoryMap::current() {
  MemoryMap map;
  std::ifstream in("/proc/self/maps");
  if (!in) return map;
  // The map counts as known as soon as the file opens, so if no line parses, there are no regions
  // and every address reads as missing, not as data.
  map.known_ = true;
  // "08048000-08056000 r-xp 00000000 03:0c 64593   /usr/sbin/gpm"
  for (std::string line; std::getline(in, line);) {
    unsigned long long start = 0, end = 0;
    char perms[8] = {};
    // Only the range and the permission letters are read ('r' first, 'x' third); bad lines and
    // empty ranges are skipped, and the file's ascending order gives the sorted regions that
    // readable_from walks.
    if (std::sscanf(line.c_str(), "%llx-%llx %7s", &start, &end, perms) != 3 || end <= start) continue;
    map.regions_.push_back({static_cast<std::uintptr_t>(start), static_cast<std::uintptr_t>(end),
                            perms[0] == 'r', perms[2] == 'x'});
  }
  return map;
}

}  // namespace tevhost
