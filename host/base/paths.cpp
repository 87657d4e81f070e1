// Paths: the plug-in's directories, and file names.
#include "base/paths.h"

#include <filesystem>

namespace tevhost {

// Only backslashes are replaced and forward slashes stay, so a mixed "a\b/c" becomes "a/b/c".
std::string posix_path(std::string_view dir) {
  std::string out(dir);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

std::string_view file_name(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string join_path(std::string_view dir, std::string_view name) {
  std::string out = posix_path(dir);
  // An empty directory gives the bare name, not "/name", which would read as a path from the root.
  if (out.empty()) return std::string(name);
  if (out.back() != '/') out += '/';
  out += name;
  return out;
}

// Trailing separators are trimmed but a lone "/" is kept because the loop stops at size 1, so
// "a/b//" gives "a/b" and "/" stays "/".
std::string posix_dir(std::string_view dir) {
  std::string out = posix_path(dir);
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

bool directory_missing(std::string_view dir) {
  std::error_code ec;
  // With the error_code overload, a path that cannot be examined counts as missing instead of
  // throwing.
  return !std::filesystem::is_directory(posix_dir(dir), ec);
}

}  // namespace tevhost
