// Inside the memory manager: the layout of a memory area, the heap seam and
// a read-only walk over the chain. For the library's own use (xarrays) and
// for tests; not installed.
#ifndef TEV_MEMORY_INTERNAL_H
#define TEV_MEMORY_INTERNAL_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tev::mem {

// An area is [header][user area, rounded up to 8][tail], from one heap
// request. The caller's block starts right after the header.
struct AreaHeader {
  int32_t user_bytes;     // the size the caller asked for
  AreaHeader* previous;   // previous area of the chain, null for the first
};
struct AreaTail {
  AreaHeader* next;       // next area of the chain, null for the last
  uint32_t flags;         // kXarrayFlag | loop index
};
static_assert(sizeof(AreaHeader) == 8 && sizeof(AreaTail) == 8, "8-byte header and tail");

constexpr uint32_t kXarrayFlag = 0x80000000u;
constexpr uint32_t kNoLoop = 0x7FFFFFFFu;  // the memory loop index: no loop
constexpr uint32_t kWholeFillBelow = 4000;  // smaller areas are filled whole on release
constexpr uint32_t kEndFill = 1000;         // larger ones over this much at each end

constexpr uint32_t rounded_size(int32_t size) { return ((static_cast<uint32_t>(size) + 7u) / 8u) * 8u; }
constexpr uint32_t area_size(int32_t size) { return rounded_size(size) + 16u; }

inline AreaHeader* area_of(const void* block) {
  return reinterpret_cast<AreaHeader*>(const_cast<char*>(static_cast<const char*>(block)) - sizeof(AreaHeader));
}
inline void* block_of(AreaHeader* area) { return reinterpret_cast<char*>(area) + sizeof(AreaHeader); }
inline AreaTail* tail_of(AreaHeader* area) {
  return reinterpret_cast<AreaTail*>(static_cast<char*>(block_of(area)) + rounded_size(area->user_bytes));
}

// The ends of the chain.
AreaHeader* chain_first();
AreaHeader* chain_last();
// Whether area is a live area whose header holds the size it was given;
// reads the header only when the area is live.
bool area_is_live(const AreaHeader* area);

// The heap underneath the manager. Every malloc, realloc and free goes
// through this one table, so a test can make a chosen request fail or look
// at an area just before it goes back to the heap.
struct Heap {
  void* (*allocate)(size_t size);
  void* (*reallocate)(void* area, size_t size);
  void (*release)(void* area);
};
// Installs heap and returns the one it replaces.
Heap set_heap(const Heap& heap);
// The standard library's malloc, realloc and free.
Heap standard_heap();

// Walks the chain forwards and backwards without changing it, following
// only links to live areas. Returns the blocks in chain order; when the links disagree, sets *problem to what
// is wrong (empty when the chain is sound).
inline std::vector<void*> walk_chain(std::string* problem) {
  std::vector<void*> blocks;
  problem->clear();
  AreaHeader* first = chain_first();
  AreaHeader* last = chain_last();
  if ((first == nullptr) != (last == nullptr)) {
    *problem = "only one end of the chain is set";
    return blocks;
  }
  const AreaHeader* expected_previous = nullptr;
  for (AreaHeader* area = first; area != nullptr; area = tail_of(area)->next) {
    if (!area_is_live(area)) {
      *problem = "area " + std::to_string(blocks.size()) + " is not a live area of its size";
      return blocks;
    }
    if (area->previous != expected_previous) {
      *problem = "backward link of area " + std::to_string(blocks.size()) + " is wrong";
      return blocks;
    }
    if (area->user_bytes < 0) {
      *problem = "area " + std::to_string(blocks.size()) + " has a negative size";
      return blocks;
    }
    if ((tail_of(area)->flags & ~kXarrayFlag) != kNoLoop) {
      *problem = "area " + std::to_string(blocks.size()) + " has a loop index";
      return blocks;
    }
    blocks.push_back(block_of(area));
    expected_previous = area;
    if (blocks.size() > 10000000) {
      *problem = "the chain does not end";
      return blocks;
    }
  }
  if (expected_previous != last) *problem = "the last area is not the end of the forward walk";
  return blocks;
}

}  // namespace tev::mem

#endif
