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

// tevhost running beside the test, for a test that talks to it as a person
// at a terminal does: its standard input is a pipe the test writes to, its
// standard output one the test reads.
class RunningHost {
 public:
  RunningHost(const std::vector<std::string>& args, const std::string& directory = {});
  ~RunningHost();
  RunningHost(const RunningHost&) = delete;
  RunningHost& operator=(const RunningHost&) = delete;

  // Waits until the output holds the text (counting from where the last
  // wait found its text) or `seconds` pass; whether it came.
  bool wait_for(const std::string& text, double seconds = 30);
  void type(const std::string& text);
  void signal(int number);
  // Closes its input, waits for its end and returns what it printed and
  // how it ended.
  ChildResult finish();

 private:
  void read_some(int milliseconds);

  int pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  size_t seen_ = 0;
  ChildResult result_;
};

}  // namespace tevtest

#endif
