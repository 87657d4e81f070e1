// Reading a text file whole.
#include "base/text_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace tevhost {

namespace {

// Why a file cannot be reached or read, in a person's words.
std::string file_problem(const std::error_code& ec) {
  // An empty code also reads "no such file", which is the case when status succeeded but found
  // nothing at the path.
  if (ec == std::errc::too_many_symbolic_link_levels) return "a loop of symbolic links";
  if (ec == std::errc::permission_denied) return "permission denied";
  if (!ec || ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)
    return "no such file";
  return ec.message();
}

}  // namespace

bool read_text_file(const std::string& path, std::string* text, std::string* why) {
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    *why = path + ": " + file_problem(ec);
    return false;
  }
  if (!std::filesystem::is_regular_file(status)) {
    *why = path + ": not a file";
    return false;
  }
  // Cleared so that errno after a failed fopen describes this open and not something earlier.
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *why = path + ": cannot be read: " + file_problem(std::error_code(errno, std::generic_category()));
    return false;
  }
  std::string content;
  char buffer[65536];
  // Reads in 64 KiB chunks until fread returns 0, which happens both at end of file and on an
  // error; ferror below tells the two apart.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) content.append(buffer, n);
  // errno is taken before fclose so closing cannot change it; on an error what was read is dropped
  // and *text is left untouched.
  const int error = std::ferror(file) ? errno : 0;
  std::fclose(file);
  if (error != 0) {
    *why = path + ": cannot be read: " + file_problem(std::error_code(error, std::generic_category()));
    return false;
  }
  *text = std::move(content);
  return true;
}

bool write_text_file(const std::string& path, std::string_view text, std::string* why) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    *why = "the file cannot be opened";
    return false;
  }
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  file.close();
  if (!file) {
    *why = "writing failed";
    return false;
  }
  return true;
}

}  // namespace tevhost
