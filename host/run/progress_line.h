// The progress of a long load on standard error: nothing for the first
// second, then a line about once a second, in the part converter's form:
// "tevhost: part.step: checking the model (45%, 2 s)".
#ifndef TEVHOST_RUN_PROGRESS_LINE_H
#define TEVHOST_RUN_PROGRESS_LINE_H

#include <chrono>
#include <string>

namespace tevhost {

class ProgressLine {
 public:
  // The clock starts now; subject is what the lines are about (a file).
  explicit ProgressLine(std::string subject);

  // The stage the load is in and how much of it is done, 0 to 1.
  void operator()(const char* stage, double done);

 private:
  using Clock = std::chrono::steady_clock;
  std::string subject_;
  Clock::time_point start_, last_;
};

}  // namespace tevhost

#endif
