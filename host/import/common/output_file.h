// The model file written to -o OUT: never half a file in OUT's place,
// never an earlier file of the user's taken over, never a link, a FIFO or
// a device turned into a regular file.
#ifndef TEVIMPORT_OUTPUT_FILE_H
#define TEVIMPORT_OUTPUT_FILE_H

#include <cstdio>
#include <functional>
#include <string>

namespace tevimport {

// Writes OUT through `write` (which returns the bytes it wrote, or -1 with
// errno set). OUT's symbolic links are followed to the file they name.
// Where that is a regular file or nothing yet, a new file with a unique
// name beside it is written first and renamed into its place once
// complete, with the permissions of the file it replaces (or those the
// umask gives a new one); anything else (a FIFO, a device) is written
// directly. Returns the bytes written; throws a Failure (kUnwritable)
// naming OUT and saying why, with nothing left behind.
long long write_output_file(const std::string& out, const std::function<long long(std::FILE*)>& write);

}  // namespace tevimport

#endif
