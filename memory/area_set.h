// The set of live memory areas, each with the size its header must hold.
// The chain check asks it before it reads an area: a link, a block
// pointer or a header size that damage has changed then points at no live
// area (or disagrees with it), and is reported instead of followed.
//
// An open-addressing hash table with linear probing, at most half full,
// that shifts entries back on removal (no tombstones). Its storage comes
// from the standard heap directly, not through the heap seam, so that every
// heap request a caller sees is one of its own areas. Not installed.
#ifndef TEV_MEMORY_AREA_SET_H
#define TEV_MEMORY_AREA_SET_H

#include <cstddef>
#include <cstdint>

namespace tev::mem {

class AreaSet {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  // The slot of area, or kNone when it is not live. Reads nothing of the
  // area itself.
  uint32_t find(const void* area) const {
    const uintptr_t key = reinterpret_cast<uintptr_t>(area);
    for (uint32_t i = home(key);; i = (i + 1) & mask_) {
      const uintptr_t k = slots_[i].area;
      if (k == key) return key != 0 ? i : kNone;
      if (k == 0) return kNone;
    }
  }
  int32_t size_at(uint32_t slot) const { return slots_[slot].size; }
  void set_size(uint32_t slot, int32_t size) { slots_[slot].size = size; }

  // Makes sure one more area fits. False when the table cannot grow.
  bool reserve_one() { return 2 * (count_ + 1) <= mask_ + 1 || grow(); }
  // Adds an area that is not in the set; reserve_one must have made room.
  void insert(const void* area, int32_t size) {
    const uintptr_t key = reinterpret_cast<uintptr_t>(area);
    uint32_t i = home(key);
    while (slots_[i].area != 0) i = (i + 1) & mask_;
    slots_[i] = {key, size};
    ++count_;
  }
  // Removes the area in slot, shifting the entries behind it back so that
  // every probe sequence stays unbroken.
  void erase(uint32_t slot) {
    uint32_t hole = slot;
    for (uint32_t i = (hole + 1) & mask_; slots_[i].area != 0; i = (i + 1) & mask_) {
      const uint32_t h = home(slots_[i].area);
      // The entry may fill the hole when its home does not lie in (hole, i].
      if (((i - h) & mask_) >= ((i - hole) & mask_)) {
        slots_[hole] = slots_[i];
        hole = i;
      }
    }
    slots_[hole] = {0, 0};
    --count_;
  }
  uint32_t count() const { return count_; }

 private:
  struct Slot {
    uintptr_t area;  // 0: empty
    int32_t size;
  };
  static constexpr uint32_t kInitialBits = 10;
  static constexpr uint32_t kInitialSlots = 1u << kInitialBits;

  // Fibonacci hashing of the address without its three zero bits.
  uint32_t home(uintptr_t key) const { return (static_cast<uint32_t>(key >> 3) * 0x9E3779B1u) >> shift_; }
  bool grow();

  Slot initial_[kInitialSlots] = {};
  Slot* slots_ = initial_;
  uint32_t mask_ = kInitialSlots - 1;
  uint32_t shift_ = 32 - kInitialBits;
  uint32_t count_ = 0;
};

}  // namespace tev::mem

#endif
