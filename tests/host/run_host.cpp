/*
 * Makes a fresh, empty directory under the tests' work directory and leaves it there.
 */
#include "run_host.h"

#include <filesystem>

namespace hosttest {

std::string temp_dir(const std::string& name) {
  std::string path = std::string(TEVHOST_TEST_WORK_DIR) + "/" + name;
  std::error_code ec;
  // Errors go into ec instead of throwing, so a directory that does not exist yet is not a failure
  // here.
  std::filesystem::remove_all(path, ec);
  std::filesystem::create_directories(path, ec);
  return path;
}

}  // namespace hosttest
