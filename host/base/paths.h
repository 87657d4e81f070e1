// Paths: the plug-in's "\"-separated directories, and file names.
#ifndef TEVHOST_BASE_PATHS_H
#define TEVHOST_BASE_PATHS_H

#include <string>
#include <string_view>

namespace tevhost {

// The directory as the plug-in wrote it ("base\text\usascii") with "\"
// read as a separator: "base/text/usascii".
std::string posix_path(std::string_view dir);
// dir + "/" + name, dir given in either form.
std::string join_path(std::string_view dir, std::string_view name);
// The directory in "/" form without a separator at its end: "base/text".
std::string posix_dir(std::string_view dir);
// The file's name without its directory: "sample.so" of "out/sample.so".
std::string_view file_name(std::string_view path);
// Whether the directory (either form) is not there.
bool directory_missing(std::string_view dir);

}  // namespace tevhost

#endif
