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

// A binary search over records 0 .. entry_count-1 that stops at the first
// record of that name. Over a sorted table it finds what the host's own
// search finds; whatever the order, it reads no record outside the table,
// and without a table (before start-up, or an empty one) none at all.
extern "C" TevHostFunction find_host_entry(const char* name) {
  using tevbind::compare;
  const HostEntry* table = tevbind::entry_table;
  const int count = tevbind::entry_count;
  if (name == nullptr || table == nullptr || count <= 0) return nullptr;
  ++tevbind::lookups;
  int lo = 0;
  int hi = count - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = compare(name, table[mid]);
    if (c == 0) return table[mid].function;
    if (c < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return nullptr;
}

extern "C" TevWord tev_host_context(void) { return tevbind::host_context; }
extern "C" const char* tev_text_dir(void) { return tevbind::text_dir; }
extern "C" const char* tev_menus_dir(void) { return tevbind::menus_dir; }
