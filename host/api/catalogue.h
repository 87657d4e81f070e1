// Every entry the client library forwards, as the test host receives it:
// catalogue.cpp is generated from binding/entries/host_entries.txt, the one
// list of entries, and holds what the list says of each entry and one
// receiving function per entry. Each receiving function takes exactly the
// words the plug-in's entry passes and hands them to answer_entry, which
// decides who answers: a stub the session set, the host's own function, or
// the stand-in.
#ifndef TEVHOST_API_CATALOGUE_H
#define TEVHOST_API_CATALOGUE_H

#include <string_view>

#include "tev/tev_host.h"

namespace tevhost {

struct CatalogueEntry {
  const char* entry_name;   // as the entry table lists it: "TevSurfaceDataGet_v"
  const char* api_name;     // as a plug-in calls it: "TevSurfaceDataGet"
  int words;                // argument words after the context word (a double counts two)
  bool context;             // whether the context word comes first
  char directory;           // 'T' (text) or 'M' (menus): a directory follows the words; else 0
  int host_words;           // every word the host receives: context, argument words, directory
  TevHostFunction receive;  // takes the host words and calls answer_entry
};

// In the order of host_entries.txt.
extern const CatalogueEntry catalogue[];
extern const int catalogue_count;

// The place in the catalogue of the entry with that API name; -1 for none.
int catalogue_index(std::string_view api_name);

// Answers one call of catalogue[index] with the words received.
int answer_entry(int index, const TevWord* words);

template <typename F>
TevHostFunction host_function(F* function) {
  // Through void (*)(void), the generic function type, without a warning.
  return reinterpret_cast<TevHostFunction>(reinterpret_cast<void (*)(void)>(function));
}

}  // namespace tevhost

#endif
