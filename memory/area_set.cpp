// Growth of the set of live areas: twice the slots, every entry placed
// anew. The first table lives in the set itself and is never freed.
#include "memory/area_set.h"

#include <cstdlib>

namespace tev::mem {

bool AreaSet::grow() {
  const uint32_t old_slots = mask_ + 1;
  const uint32_t slots = 2 * old_slots;
  if (slots == 0 || slots > (1u << 29)) return false;
  auto* table = static_cast<Slot*>(std::calloc(slots, sizeof(Slot)));
  if (table == nullptr) return false;
  Slot* const old = slots_;
  slots_ = table;
  mask_ = slots - 1;
  --shift_;
  count_ = 0;
  for (uint32_t i = 0; i < old_slots; ++i)
    if (old[i].area != 0) insert(reinterpret_cast<const void*>(old[i].area), old[i].size);
  if (old != initial_) std::free(old);
  return true;
}

}  // namespace tev::mem
