// The general memory manager. Every block lives in an area with a header
// in front and a tail behind; all live areas form one doubly linked chain
// whose links are checked on every release and relocation. Blocks come
// zeroed; released areas are overwritten with 0xFF before they go back.
//
// The manager keeps process-wide state without locking: it must not be
// entered by two threads at once (the library runs on the host's thread).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "memory/memory_internal.h"
#include "tev/tev_diag.h"
#include "tev/tev_memory.h"

namespace tev::mem {
namespace {

AreaHeader* g_first = nullptr;
AreaHeader* g_last = nullptr;

void* standard_allocate(size_t size) { return std::malloc(size); }
void* standard_reallocate(void* area, size_t size) { return std::realloc(area, size); }
void standard_release(void* area) { std::free(area); }

constexpr Heap kStandardHeap = {standard_allocate, standard_reallocate, standard_release};
Heap g_heap = kStandardHeap;

constexpr const char* kCorrupt = "memory chain is corrupt";

uint32_t flags_for(int xar_flag) { return kNoLoop | (xar_flag != 0 ? kXarrayFlag : 0u); }

// The heap gave nothing. The request then returns null without touching
// the area it did not get.
void out_of_memory() {
  std::printf(" Serious error - out of virtual memory.");
  std::printf(" Starting recovery attempt.\n");
  error_break("Memory error.");
}

// Whether the area and its two neighbours agree about their links. Reads
// one link in each direction; the chain is never walked.
bool checkmem_area(AreaHeader* area) {
  AreaHeader* previous = area->previous;
  if ((previous == nullptr) != (area == g_first)) return false;
  if (previous != nullptr && tail_of(previous)->next != area) return false;
  AreaHeader* next = tail_of(area)->next;
  if ((next == nullptr) != (area == g_last)) return false;
  if (next != nullptr && next->previous != area) return false;
  return true;
}

void* new_area(int32_t size, int xar_flag) {
  auto* area = static_cast<AreaHeader*>(g_heap.allocate(area_size(size)));
  if (area == nullptr) {
    out_of_memory();
    return nullptr;
  }
  area->user_bytes = size;
  area->previous = g_last;
  AreaTail* tail = tail_of(area);
  tail->next = nullptr;
  if (g_last != nullptr) {
    AreaTail* last_tail = tail_of(g_last);
    if (last_tail->next != nullptr) report_fatal("manage_memory", kCorrupt);
    last_tail->next = area;
  } else {
    g_first = area;
  }
  g_last = area;
  tail->flags = flags_for(xar_flag);
  void* block = block_of(area);
  std::memset(block, 0, static_cast<size_t>(size));
  return block;
}

// The area keeps its place in the chain; only the neighbours' links are
// pointed at its new address. A failed realloc leaves the old area as it
// was, so nothing needs undoing then.
void* relocate_area(int32_t size, void* old_block, int xar_flag) {
  AreaHeader* old_area = area_of(old_block);
  if (!checkmem_area(old_area)) report_fatal("manage_memory", kCorrupt);
  const int32_t old_size = old_area->user_bytes;
  AreaHeader* const previous = old_area->previous;
  AreaHeader* const next = tail_of(old_area)->next;

  auto* area = static_cast<AreaHeader*>(g_heap.reallocate(old_area, area_size(size)));
  if (area == nullptr) {
    out_of_memory();
    return nullptr;
  }
  area->user_bytes = size;
  area->previous = previous;
  AreaTail* tail = tail_of(area);
  tail->next = next;
  if (next != nullptr)
    next->previous = area;
  else
    g_last = area;
  if (previous != nullptr)
    tail_of(previous)->next = area;
  else
    g_first = area;
  tail->flags = flags_for(xar_flag);
  char* block = static_cast<char*>(block_of(area));
  if (size > old_size) std::memset(block + old_size, 0, static_cast<size_t>(size - old_size));
  return block;
}

}  // namespace

AreaHeader* chain_first() { return g_first; }
AreaHeader* chain_last() { return g_last; }

Heap set_heap(const Heap& heap) {
  Heap previous = g_heap;
  g_heap = heap;
  return previous;
}

Heap standard_heap() { return kStandardHeap; }

}  // namespace tev::mem

using namespace tev::mem;

extern "C" void* manage_memory(int32_t size, void* old_block, int xar_flag) {
  // A negative size has no area; it would wrap round in the size arithmetic.
  if (size < 0) crash();
  return old_block == nullptr ? new_area(size, xar_flag) : relocate_area(size, old_block, xar_flag);
}

extern "C" void* getmem_xar(int32_t size, int xar_flag) {
  if (size == 0) return nullptr;
  if (size < 0) crash();
  return manage_memory(size, nullptr, xar_flag);
}

extern "C" void* getmem(int32_t size) { return getmem_xar(size, 0); }

extern "C" void* relocmem(void* block, int32_t size, int xar_flag) { return manage_memory(size, block, xar_flag); }

extern "C" int rlsmem(void* block) {
  if (block == nullptr) return 0;
  AreaHeader* area = area_of(block);
  if (!checkmem_area(area)) report_fatal("rlsmem", kCorrupt);
  AreaHeader* const previous = area->previous;
  AreaTail* const tail = tail_of(area);
  AreaHeader* const next = tail->next;
  if (previous != nullptr)
    tail_of(previous)->next = next;
  else
    g_first = next;
  if (next != nullptr)
    next->previous = previous;
  else
    g_last = previous;
  area->previous = nullptr;
  tail->next = nullptr;

  // Use after release then shows as 0xFF bytes; large areas are marked at
  // both ends only, so releasing costs at most 2 * kEndFill bytes of writes.
  const uint32_t size = area_size(area->user_bytes);
  char* bytes = reinterpret_cast<char*>(area);
  if (size < kWholeFillBelow) {
    std::memset(bytes, 0xFF, size);
  } else {
    std::memset(bytes, 0xFF, kEndFill);
    std::memset(bytes + size - kEndFill, 0xFF, kEndFill);
  }
  g_heap.release(area);
  return 0;
}
