// Runs a piece of code in a child process and reports what it printed and
// how it ended. For code that ends the process, settles process-wide state
// once, or must not disturb the test program's own state.
#ifndef TEV_TESTS_CHILD_H
#define TEV_TESTS_CHILD_H

#include <functional>
#include <string>

namespace tevtest {

struct ChildResult {
  bool exited = false;  // ended through exit (or by returning from the code)
  int exit_code = -1;   // when exited
  int signal = 0;       // when killed by a signal
  std::string out;      // everything written on standard output
  std::string err;      // everything written on standard error
};

// Forks; in the child, standard output and error go to pipes, the code
// runs, and the child exits with status 0 if the code returns.
ChildResult run_in_child(const std::function<void()>& code);

}  // namespace tevtest

#endif
