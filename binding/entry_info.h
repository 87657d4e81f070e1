// The table of every forwarding entry, generated from host_entries.txt,
// for the tests and benchmarks (not part of the library a plug-in links).
#ifndef TEV_BINDING_ENTRY_INFO_H
#define TEV_BINDING_ENTRY_INFO_H

#include "binding/forward.h"

namespace tevbind {

struct EntryInfo {
  const char* entry_name;   // looked up in the host's table
  const char* api_name;     // the entry's own name
  const char* report_name;  // handed to the serious-error hook on a miss
  int words;                // argument words after the context word
  const char* marks;        // T M N R P C F, as in the table
  int miss_result;          // what a miss returns (entries with a result)
  void (*entry)();          // the entry; call it through its word type
  EntrySite* site;          // its cache and names
};

extern const EntryInfo entry_info[];
extern const int entry_info_count;

}  // namespace tevbind

#endif
