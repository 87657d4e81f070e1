// Stubs files (--stubs): stubs for a whole session as JSON (docs/host.md).
#ifndef TEVHOST_API_STUBS_FILE_H
#define TEVHOST_API_STUBS_FILE_H

#include <string>
#include <vector>

#include "user/stub.h"

namespace tevhost {

// Reads a stubs file. On failure returns false and a message that names
// the file and the place in it; *stubs is left as it was. Every stub names
// a host function of the catalogue and writes only through its arguments.
bool load_stubs_file(const std::string& path, std::vector<Stub>* stubs, std::string* error);
// The same from text; source names it in messages and in the stubs' origin.
bool load_stubs_text(const std::string& text, const std::string& source, std::vector<Stub>* stubs,
                     std::string* error);

}  // namespace tevhost

#endif
