// How the test plug-ins written without the client library find a host
// function: by name in the table they got at start-up, typed as the words
// they pass. Null (and a line on standard output) when the table lacks it.
#ifndef TEV_TESTS_HOST_PLUGIN_ENTRY_H
#define TEV_TESTS_HOST_PLUGIN_ENTRY_H

#include <cstdio>
#include <cstring>

#include "tev/tev_host.h"

namespace testplugin {

template <typename F>
F find_entry(const HostEntry* table, int count, const char* name, const char* who) {
  for (int i = 0; i < count; ++i)
    if (std::strcmp(table[i].name, name) == 0)
      return reinterpret_cast<F>(reinterpret_cast<void (*)(void)>(table[i].function));
  std::printf("%s: the host lacks %s\n", who, name);
  return nullptr;
}

}  // namespace testplugin

#endif
