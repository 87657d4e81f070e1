// Files the plug-in opens for writing outside its working directory: while
// the watch is on, each such open (fopen, freopen, open, openat, creat and
// their 64-bit forms, as the plug-in or its C++ library calls them) is
// noted with the path as the plug-in gave it; the open itself goes on.
// The host's own definitions of these functions stand in front of the C
// library's for every library the plug-in loads; they pass every call on.
// Opens made inside the C library, or by system calls made directly, are
// not seen; nor is a file that is itself a symbolic link leading out.
#ifndef TEVHOST_API_WRITE_WATCH_H
#define TEVHOST_API_WRITE_WATCH_H

#include <string>

#include "view/output.h"

namespace tevhost {

// Notes to out the opens for writing outside the current working directory
// (as it is now) until watch_writes(nullptr).
void watch_writes(Output* out);

// Whether path (relative paths from directory, an absolute path without
// symbolic links) names a file outside directory. Device files (/dev/...)
// count as inside: writing to /dev/null or the terminal leaves nothing.
bool outside_directory(const std::string& path, const std::string& directory);

}  // namespace tevhost

#endif
