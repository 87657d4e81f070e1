// What the handshake stores for the forwarding entries (context word,
// entry table, directories), the lookup by name, and the slow path of the
// forwarding entries.
#include <cstring>

#include "binding/forward.h"
#include "tev/tev_diag.h"

namespace tevbind {

TevWord host_context = 0xFFFFFFFFu;
const HostEntry* entry_table = nullptr;
int entry_count = 0;
unsigned long lookups = 0;
char text_dir[text_dir_size];
char menus_dir[menus_dir_size];

namespace {

// Byte order, unsigned, a name that begins a longer one first. A record
// without a name (a damaged table) counts as the empty name.
int compare(const char* name, const HostEntry& record) {
  return std::strcmp(name, record.name != nullptr ? record.name : "");
}

}  // namespace

TevHostFunction resolve_entry(EntrySite& site) {
  site.cache = find_host_entry(site.name);
  if (site.cache == nullptr) dbg_err_crash(site.report, "couldn't find pointer to Vorn-side function");
  return site.cache;
}

}  // namespace tevbind

// A binary search that narrows to two candidates and tests both. Only
// records 0 .. entry_count-1 are ever read, whatever their order; without a
// table (before start-up, or an empty one) no record is read at all.
extern "C" TevHostFunction find_host_entry(const char* name) {
  using tevbind::compare;
  const HostEntry* table = tevbind::entry_table;
  const int count = tevbind::entry_count;
  if (name == nullptr || table == nullptr || count <= 0) return nullptr;
  ++tevbind::lookups;
  int lo = 0;
  int hi = count - 1;
  while (lo + 1 < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (compare(name, table[mid]) < 0)
      hi = mid - 1;
    else
      lo = mid;
  }
  if (compare(name, table[lo]) == 0) return table[lo].function;
  if (compare(name, table[hi]) == 0) return table[hi].function;
  return nullptr;
}

extern "C" TevWord tev_host_context(void) { return tevbind::host_context; }
extern "C" const char* tev_text_dir(void) { return tevbind::text_dir; }
extern "C" const char* tev_menus_dir(void) { return tevbind::menus_dir; }
