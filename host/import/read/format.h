// Which kind of part file a file is, by its first bytes: the name's
// extension says nothing.
#ifndef TEVIMPORT_FORMAT_H
#define TEVIMPORT_FORMAT_H

#include <string>
#include <string_view>

namespace tevimport {

enum class Format { kUnknown, kStep, kIges, kBrep, kBinaryBrep };

// The format of a file that begins with `head` (its first bytes, a few
// hundred are enough).
Format format_of(std::string_view head);

// "STEP", "IGES", "BREP", "binary BREP".
const char* format_name(Format format);

// The first bytes of the file; throws a Failure (kUnreadable) naming why
// the file cannot be read (missing, a directory, unreadable, empty).
std::string read_head(const std::string& path);

// True when an IGES file ends with its terminate section (the record with
// "T" in column 73), as one that was not cut short does.
bool iges_is_complete(const std::string& path);

}  // namespace tevimport

#endif
