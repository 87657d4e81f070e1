// The host's entry table: every host function under its entry name,
// sorted by name in unsigned byte order, no name twice.
//
// Adding a host function: declare it in api.h, write it in the api file
// of its kind, and list it in entries.cpp. Its name must be an entry of
// the catalogue (binding/entries/host_entries.txt) with the same words;
// a test holds the table against the catalogue.
#ifndef TEVHOST_API_ENTRIES_H
#define TEVHOST_API_ENTRIES_H

#include <vector>

#include "tev/tev_host.h"

namespace tevhost {

// The table handed to the plug-in at start-up.
const std::vector<HostEntry>& entry_table();

// A host function with the 32-bit words it takes: the context word, the
// entry's words and a directory the plug-in's entry appends.
struct HostFunctionWords {
  const char* name;
  int words;
};
// In the order of entry_table().
const std::vector<HostFunctionWords>& host_function_words();

}  // namespace tevhost

#endif
