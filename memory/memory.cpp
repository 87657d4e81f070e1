// The general memory manager. Every block lives in an area with a header
// in front and a tail behind; all live areas form one doubly linked chain
// whose links are checked on every release and relocation. Blocks come
// zeroed; released areas are overwritten with 0xFF before they go back.
//
// The check trusts nothing it reads from an area: it first asks the set of
// live areas (area_set.h) whether the area, and each neighbour a link names,
// is live and has the size it was given. Damage (an overrun into a tail or
// a header, a block released twice or used after its release, a pointer
// that was never a block) is then reported as "memory chain is corrupt"
// without a read outside the live areas.
//
// The manager keeps process-wide state without locking: it must not be
// entered by two threads at once (the library runs on the host's thread).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "memory/area_set.h"
#include "memory/memory_internal.h"
#include "tev/tev_diag.h"
#include "tev/tev_memory.h"

namespace tev::mem {
namespace {

constinit AreaSet g_areas;
AreaHeader* g_first = nullptr;
AreaHeader* g_last = nullptr;
int32_t g_last_size = 0;  // the size the set holds for g_last

void* standard_allocate(size_t size) { return std::malloc(size); }
void* standard_reallocate(void* area, size_t size) { return std::realloc(area, size); }
void standard_release(void* area) { std::free(area); }

constexpr Heap kStandardHeap = {standard_allocate, standard_reallocate, standard_release};
Heap g_heap = kStandardHeap;
// While the standard heap is installed the manager calls it directly.
bool g_plain_heap = true;

void* heap_allocate(size_t size) { return g_plain_heap ? std::malloc(size) : g_heap.allocate(size); }
void* heap_reallocate(void* area, size_t size) {
  return g_plain_heap ? std::realloc(area, size) : g_heap.reallocate(area, size);
}
void heap_release(void* area) {
  if (g_plain_heap)
    std::free(area);
  else
    g_heap.release(area);
}

constexpr const char* kCorrupt = "memory chain is corrupt";

uint32_t flags_for(int xar_flag) { return kNoLoop | (xar_flag != 0 ? kXarrayFlag : 0u); }

// The tail of a live area, placed by the size the set holds for it.
AreaTail* tail_at(AreaHeader* area, int32_t size) {
  return reinterpret_cast<AreaTail*>(static_cast<char*>(block_of(area)) + rounded_size(size));
}

// The heap gave nothing (or the set of live areas could not grow). The
// request then returns null without touching anything it did not get.
[[gnu::cold, gnu::noinline]] void* out_of_memory() {
  std::printf(" Serious error - out of virtual memory.");
  std::printf(" Starting recovery attempt.\n");
  error_break("Memory error.");
  return nullptr;
}

// Fills below kStoreFill bytes are 16-byte stores in line: fewer and
// cheaper than a call of memset, which pays for itself only on larger ones.
constexpr uint32_t kStoreFill = 4096;

using Words16 = uint32_t __attribute__((vector_size(16)));

[[gnu::always_inline]] inline void store16(char* p, Words16 v) { std::memcpy(p, &v, sizeof v); }

// Fills the n bytes at p with byte, n rounded up to a multiple of 8: the
// rounding bytes of a user area, or the whole of an area. n is never 0:
// the fill writes at least 8 bytes. The stores may
// overlap (the last ones end exactly at the end), so no store reaches past
// it and no loop is needed for what is left over.
[[gnu::always_inline]] inline void fill(void* p, unsigned char byte, uint32_t n) {
  char* q = static_cast<char*>(p);
  n = (n + 7) & ~7u;
  if (n >= kStoreFill) {
    std::memset(q, byte, n);
    return;
  }
  const uint32_t word = 0x01010101u * byte;
  char* const end = q + n;
  if (n < 16) {
    std::memcpy(q, &word, sizeof word);
    std::memcpy(q + 4, &word, sizeof word);
    return;
  }
  const Words16 v = {word, word, word, word};
  if (n < 32) {
    store16(q, v);
    store16(end - 16, v);
    return;
  }
  if (n < 64) {
    store16(q, v);
    store16(q + 16, v);
    store16(end - 32, v);
    store16(end - 16, v);
    return;
  }
  for (; end - q > 64; q += 64) {
    store16(q, v);
    store16(q + 16, v);
    store16(q + 32, v);
    store16(q + 48, v);
    __asm__("" : : "r"(q) : "memory");  // keeps the loop from becoming a memset call
  }
  store16(end - 64, v);
  store16(end - 48, v);
  store16(end - 32, v);
  store16(end - 16, v);
}

// An area that passed the chain check, with what the check learnt.
struct Checked {
  uint32_t slot;         // the area's slot in the set
  int32_t size;          // its size
  AreaHeader* previous;  // its neighbours, both live (or null)
  AreaTail* previous_tail;
  AreaHeader* next;
  int32_t previous_size;
};

// checkmem_area: the area and its two neighbours must agree about their
// links. Reads one link in each direction (the chain is never walked), and
// only from areas the set knows to be live. Stops the process under the
// routine's name when they disagree.
[[gnu::always_inline]] inline Checked check_area(AreaHeader* area, const char* routine) {
  Checked c{};
  c.slot = g_areas.find(area);
  if (c.slot == AreaSet::kNone) report_fatal(routine, kCorrupt);
  c.size = g_areas.size_at(c.slot);
  if (area->user_bytes != c.size) report_fatal(routine, kCorrupt);
  c.previous = area->previous;
  if ((c.previous == nullptr) != (area == g_first)) report_fatal(routine, kCorrupt);
  if (c.previous != nullptr) {
    const uint32_t slot = g_areas.find(c.previous);
    if (slot == AreaSet::kNone) report_fatal(routine, kCorrupt);
    c.previous_size = g_areas.size_at(slot);
    c.previous_tail = tail_at(c.previous, c.previous_size);
    if (c.previous_tail->next != area) report_fatal(routine, kCorrupt);
  }
  c.next = tail_at(area, c.size)->next;
  if ((c.next == nullptr) != (area == g_last)) report_fatal(routine, kCorrupt);
  if (c.next != nullptr && (g_areas.find(c.next) == AreaSet::kNone || c.next->previous != area))
    report_fatal(routine, kCorrupt);
  return c;
}

[[gnu::always_inline]] inline void* new_area(int32_t size, int xar_flag) {
  if (!g_areas.reserve_one()) return out_of_memory();
  auto* area = static_cast<AreaHeader*>(heap_allocate(area_size(size)));
  if (area == nullptr) return out_of_memory();
  AreaHeader* const last = g_last;
  if (last != nullptr) {
    // The last area must have no successor, and its header the size the
    // set holds for it.
    AreaTail* last_tail = tail_at(last, g_last_size);
    if (last_tail->next != nullptr || last->user_bytes != g_last_size)
      report_fatal("manage_memory", kCorrupt);
    last_tail->next = area;
  } else {
    g_first = area;
  }
  area->user_bytes = size;
  area->previous = last;
  AreaTail* tail = tail_at(area, size);
  tail->next = nullptr;
  tail->flags = flags_for(xar_flag);
  g_last = area;
  g_last_size = size;
  g_areas.insert(area, size);
  void* block = block_of(area);
  fill(block, 0, static_cast<uint32_t>(size));
  return block;
}

// The area keeps its place in the chain; only the neighbours' links are
// pointed at its new address. A failed realloc leaves the old area as it
// was, so nothing needs undoing then.
void* relocate_area(int32_t size, void* old_block, int xar_flag) {
  AreaHeader* const old_area = area_of(old_block);
  const Checked c = check_area(old_area, "manage_memory");
  auto* area = static_cast<AreaHeader*>(heap_reallocate(old_area, area_size(size)));
  if (area == nullptr) return out_of_memory();
  // The old address is dead now; the set learns the new one (the removal
  // makes the room).
  g_areas.erase(c.slot);
  g_areas.insert(area, size);
  area->user_bytes = size;
  area->previous = c.previous;
  AreaTail* tail = tail_at(area, size);
  tail->next = c.next;
  tail->flags = flags_for(xar_flag);
  if (c.next != nullptr) {
    c.next->previous = area;
  } else {
    g_last = area;
    g_last_size = size;
  }
  if (c.previous != nullptr)
    c.previous_tail->next = area;
  else
    g_first = area;
  char* block = static_cast<char*>(block_of(area));
  if (size > c.size) std::memset(block + c.size, 0, static_cast<size_t>(size - c.size));
  return block;
}

}  // namespace

AreaHeader* chain_first() { return g_first; }
AreaHeader* chain_last() { return g_last; }

bool area_is_live(const AreaHeader* area) {
  const uint32_t slot = g_areas.find(area);
  return slot != AreaSet::kNone && g_areas.size_at(slot) == area->user_bytes;
}

Heap set_heap(const Heap& heap) {
  Heap previous = g_heap;
  g_heap = heap;
  g_plain_heap = heap.allocate == kStandardHeap.allocate && heap.reallocate == kStandardHeap.reallocate &&
                 heap.release == kStandardHeap.release;
  return previous;
}

Heap standard_heap() { return kStandardHeap; }

}  // namespace tev::mem

using namespace tev::mem;

extern "C" void* manage_memory(int32_t size, void* old_block, int xar_flag) {
  // A negative size has no area; it would wrap round in the size arithmetic.
  if (size < 0) crash();
  if (old_block != nullptr) return relocate_area(size, old_block, xar_flag);
  // A new area of size 0 is refused as getmem refuses it: nothing changes.
  return size == 0 ? nullptr : new_area(size, xar_flag);
}

extern "C" void* getmem_xar(int32_t size, int xar_flag) {
  if (size <= 0) {
    if (size == 0) return nullptr;
    crash();
  }
  return new_area(size, xar_flag);
}

extern "C" void* getmem(int32_t size) {
  if (size <= 0) {
    if (size == 0) return nullptr;
    crash();
  }
  return new_area(size, 0);
}

extern "C" void* relocmem(void* block, int32_t size, int xar_flag) {
  return manage_memory(size, block, xar_flag);
}

extern "C" int rlsmem(void* block) {
  if (block == nullptr) return 0;
  AreaHeader* const area = area_of(block);
  const Checked c = check_area(area, "rlsmem");
  if (c.previous != nullptr)
    c.previous_tail->next = c.next;
  else
    g_first = c.next;
  if (c.next != nullptr) {
    c.next->previous = c.previous;
  } else {
    g_last = c.previous;
    g_last_size = c.previous_size;
  }
  g_areas.erase(c.slot);

  // Use after release then shows as 0xFF bytes; large areas are marked at
  // both ends only, so releasing costs at most 2 * kEndFill bytes of writes.
  // Either way the fill covers the header and the tail: the area's own
  // links end up cleared with the rest.
  const uint32_t size = area_size(c.size);
  char* bytes = reinterpret_cast<char*>(area);
  if (size < kWholeFillBelow) {
    fill(bytes, 0xFF, size);
  } else {
    fill(bytes, 0xFF, kEndFill);
    fill(bytes + size - kEndFill, 0xFF, kEndFill);
  }
  heap_release(area);
  return 0;
}
