// The host's entry table: every host function under its entry name,
// sorted by name in unsigned byte order, no name twice.
#ifndef TEVHOST_ENTRIES_H
#define TEVHOST_ENTRIES_H

#include <vector>

#include "tev/tev_host.h"

namespace tevhost {

const std::vector<HostEntry>& entry_table();

}  // namespace tevhost

#endif
