// The host's entry table: every entry of the catalogue under its entry
// name, sorted by name in unsigned byte order, no name twice. The host
// provides some of them itself (the functions of api.h); the stand-in
// answers the others.
//
// Adding a host function: mark its entry provided in the catalogue
// (binding/entries/host_entries.txt), with its typed prototype, and write
// it in the api file of its kind of handle. Its declaration (api.h) and
// its place in the list of provided functions are generated from the
// catalogue.
#ifndef TEVHOST_API_ENTRIES_H
#define TEVHOST_API_ENTRIES_H

#include <string>
#include <vector>

#include "tev/tev_host.h"

namespace tevhost {

// The table handed to the plug-in at start-up.
const std::vector<HostEntry>& entry_table();

// A host function with the 32-bit words it takes: the context word, the
// entry's words and a directory the plug-in's entry appends. For the
// host's own functions the words are those of their declarations.
struct HostFunctionWords {
  const char* name;
  int words;
};
// In the order of entry_table().
const std::vector<HostFunctionWords>& host_function_words();

// The host's own function for catalogue[index], or null when the stand-in
// answers it.
TevHostFunction provided_function(int index);
// How many of the catalogue's entries the host provides itself.
int provided_count();

// Every entry in table order, one line each: entry name, argument words,
// whether the context word comes first, who answers (the host's own
// function or the stand-in), and the directory the entry appends:
//   "TevMenuFileRegister_v   3  context     provided  +menus-dir"
std::string entry_listing();

}  // namespace tevhost

#endif
