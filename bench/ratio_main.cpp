// main() for the benchmark programs: runs them with the console reporter,
// then prints each registered ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ratio.h"

namespace tevbench {
namespace {

struct Ratio {
  std::string label, benchmark, baseline;
};

std::vector<Ratio>& ratios() {
  static std::vector<Ratio> list;
  return list;
}

// Keeps the time per iteration of every plain run.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int register_ratio(const char* label, const char* benchmark, const char* baseline) {
  ratios().push_back({label, benchmark, baseline});
  return 0;
}

}  // namespace tevbench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  tevbench::RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\nRatios (time of the first against its baseline, same run; below 1 is faster):\n");
  for (const auto& r : tevbench::ratios()) {
    auto a = reporter.times.find(r.benchmark);
    auto b = reporter.times.find(r.baseline);
    if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0) {
      std::printf("  %-48s  (not run)\n", r.label.c_str());
      continue;
    }
    std::printf("  %-48s  %8.3f  (%s / %s)\n", r.label.c_str(), a->second / b->second, r.benchmark.c_str(),
                r.baseline.c_str());
  }
  return 0;
}
