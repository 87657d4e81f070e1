// Where the host tests find what the build made for them.
#ifndef TEV_TESTS_HOST_PATHS_H
#define TEV_TESTS_HOST_PATHS_H

#include <string>

namespace hosttest {

// A test plug-in of this folder.
inline std::string plugin_path(const std::string& name) {
  return std::string(TEVHOST_TEST_PLUGIN_DIR) + "/" + name + ".so";
}
// tests/host in the source tree.
inline std::string source_dir() { return TEVHOST_TEST_SOURCE_DIR; }

}  // namespace hosttest

#endif
