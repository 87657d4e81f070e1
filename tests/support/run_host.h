// Runs the test host program as a user runs it (through the emulator
// where the kernel needs one) and captures what it printed.
#ifndef TEV_TESTS_SUPPORT_RUN_HOST_H
#define TEV_TESTS_SUPPORT_RUN_HOST_H

#include <string>
#include <vector>

#include "support/child.h"

namespace tevtest {

// The tevhost program of the build.
std::string host_program();

// Runs tevhost with the arguments, in the directory (if given). Its
// standard input reads the text given (nothing by default), never the
// test's own terminal, where the host would wait for a person.
ChildResult run_host(const std::vector<std::string>& args, const std::string& directory = {},
                     const std::string& input = {});

// The command that runs tevhost: the emulator words, if any, then the
// program and the arguments.
std::vector<std::string> host_command(const std::vector<std::string>& args);

}  // namespace tevtest

#endif
