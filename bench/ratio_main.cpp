// main() for the benchmark programs: runs every benchmark for several
// rounds (--tev_rounds=N, 5 unless given), keeps the best round of each,
// prints those times and then each registered ratio as a row of a Markdown
// table:
//
//   | what | ratio | target |
//
// CPU time is compared, not wall time: on a shared machine another
// program's load shows in the wall clock of both sides differently.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ratio.h"

namespace tevbench {
namespace {

struct Ratio {
  std::string label, benchmark, baseline;
  double target;
};

std::vector<Ratio>& ratios() {
  static std::vector<Ratio> list;
  return list;
}

// Keeps the best CPU time per iteration of every benchmark over its rounds
// and prints nothing until the end.
class BestOfRounds : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
      const double t = run.GetAdjustedCPUTime();
      auto [it, added] = best.emplace(run.run_name.str(), t);
      if (!added && t < it->second) it->second = t;
      if (added) order.push_back(run.run_name.str());
      unit[run.run_name.str()] = benchmark::GetTimeUnitString(run.time_unit);
    }
  }
  std::map<std::string, double> best;
  std::map<std::string, const char*> unit;
  std::vector<std::string> order;
};

}  // namespace

int register_ratio(const char* label, const char* benchmark, const char* baseline, double target) {
  ratios().push_back({label, benchmark, baseline, target});
  return 0;
}

}  // namespace tevbench

int main(int argc, char** argv) {
  // Rounds: every benchmark once per round, so that a change of load on a
  // shared machine falls on a benchmark and its baseline alike.
  int rounds = 5;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--tev_rounds=", 13) == 0)
      rounds = std::max(1, std::atoi(argv[i] + 13));
    else
      args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  tevbench::BestOfRounds reporter;
  for (int round = 0; round < rounds; ++round) benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("Best round of each (CPU time per iteration):\n");
  for (const std::string& name : reporter.order)
    std::printf("  %-44s %12.1f %s\n", name.c_str(), reporter.best[name], reporter.unit[name]);
  std::printf("\n| what | ratio | target |\n|---|---|---|\n");
  for (const auto& r : tevbench::ratios()) {
    auto a = reporter.best.find(r.benchmark);
    auto b = reporter.best.find(r.baseline);
    const std::string target = r.target > 0 ? "<= " + std::to_string(r.target).substr(0, 4) : "";
    if (a == reporter.best.end() || b == reporter.best.end() || b->second <= 0) {
      std::printf("| %s | (not run) | %s |\n", r.label.c_str(), target.c_str());
      continue;
    }
    // Judged as shown, to two decimals.
    const double ratio = std::round(a->second / b->second * 100) / 100;
    const char* verdict = r.target <= 0 ? "" : ratio <= r.target + 1e-9 ? " (met)" : " (NOT MET)";
    std::printf("| %s | %.2f | %s%s |\n", r.label.c_str(), ratio, target.c_str(), verdict);
  }
  return 0;
}
