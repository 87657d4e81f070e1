/*
 * Prints throttled progress lines to standard error. The constructor starts the clock, and a call
 * prints only once a full second has passed since the start and since the last line printed.
 */
#include "run/progress_line.h"

#include <cmath>
#include <cstdio>

namespace tevhost {

ProgressLine::ProgressLine(std::string subject)
    : subject_(std::move(subject)), start_(Clock::now()), last_(start_) {}

void ProgressLine::operator()(const char* stage, double done) {
  const Clock::time_point now = Clock::now();
  // last_ starts at start_, so nothing prints in the first second. done 0.456 prints "45%".
  if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::seconds(1)) return;
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  std::fprintf(stderr, "tevhost: %s: %s (%d%%, %d s)\n", subject_.c_str(), stage,
               static_cast<int>(std::floor(100 * done)), static_cast<int>(seconds));
  std::fflush(stderr);
}

}  // namespace tevhost
