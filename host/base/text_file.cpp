// Reading a text file whole.
#include "base/text_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tevhost {

bool read_text_file(const std::string& path, std::string* text, std::string* why) {
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    *why = path + ": no such file";
    return false;
  }
  if (!std::filesystem::is_regular_file(status)) {
    *why = path + ": not a file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  if (in) content << in.rdbuf();
  if (!in || in.bad()) {
    *why = path + ": cannot be read";
    return false;
  }
  *text = content.str();
  return true;
}

}  // namespace tevhost
