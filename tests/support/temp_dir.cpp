/*
 * Makes a fresh directory under the system temporary directory for a test. It is removed with
 * everything in it at destruction, unless the running test has failed, in which case its path is
 * printed and it is kept. Paths inside it are formed with operator/. write_file and read_file move
 * bytes unchanged.
 */
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace tevtest {

TempDir::TempDir(std::string_view prefix) {
  // mkdtemp replaces the six X's in place, e.g. "soak-XXXXXX" becomes a new, unused name.
  std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a temporary directory " << pattern;
    // path_ stays empty, so the destructor removes nothing.
    return;
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  if (::testing::Test::HasFailure()) {
    std::fprintf(stderr, "kept for a look: %s\n", path_.c_str());
    return;
  }
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ec);
}

std::string TempDir::operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

void TempDir::make(std::string_view relative) const {
  std::error_code ec;
  fs::create_directories(*this / relative, ec);
  if (ec) ADD_FAILURE() << "cannot make " << (*this / relative) << ": " << ec.message();
}

void write_file(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  // A file that cannot be opened gives an empty string, with no failure recorded.
  s << in.rdbuf();
  return s.str();
}

}  // namespace tevtest
