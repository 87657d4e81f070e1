// Runs the host program (through the emulator where the kernel needs one)
// and captures what it printed.
#ifndef TEV_TESTS_HOST_RUN_HOST_H
#define TEV_TESTS_HOST_RUN_HOST_H

#include <string>
#include <vector>

#include "support/child.h"

namespace hosttest {

// Paths given by the build.
std::string host_program();
std::string plugin_path(const std::string& name);  // a test plug-in of this folder
std::string source_dir();                          // tests/host in the source tree

// Runs tevhost with the arguments, in the directory (if given). Its
// standard input reads the text given (nothing by default).
tevtest::ChildResult run_host(const std::vector<std::string>& args, const std::string& directory = {},
                              const std::string& input = {});

// A fresh empty directory for one test, removed by the caller if wanted.
std::string temp_dir(const std::string& name);
void write_file(const std::string& path, const std::string& text);
std::string read_file(const std::string& path);

// Expects the lines in the text, in this order (a test assertion).
void expect_in_order(const std::string& text, const std::vector<std::string>& lines);

}  // namespace hosttest

#endif
