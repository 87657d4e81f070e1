// Benchmarks report speed as ratios against a named baseline measured in
// the same run:
//
//   TEV_BENCH_RATIO("what", "BM_ours/64", "BM_baseline/64", 1.5)
//
// prints time(ours) / time(baseline) after all benchmarks have run, each
// time the best (lowest CPU time per iteration) of the rounds run
// (--tev_rounds=N, 5 unless given; each round runs every benchmark once),
// beside the target the ratio must meet (none when left out). The table
// is Markdown, one row per ratio, so that scripts/bench.sh can gather the
// rows of every program into one.
#ifndef TEV_BENCH_RATIO_H
#define TEV_BENCH_RATIO_H

namespace tevbench {
int register_ratio(const char* label, const char* benchmark, const char* baseline, double target = 0);
}

#define TEV_BENCH_CONCAT2(a, b) a##b
#define TEV_BENCH_CONCAT(a, b) TEV_BENCH_CONCAT2(a, b)
// The target may be left out: the ratio is then only reported.
#define TEV_BENCH_RATIO(label, benchmark, baseline, ...)          \
  static const int TEV_BENCH_CONCAT(tev_bench_ratio_, __LINE__) = \
      ::tevbench::register_ratio(label, benchmark, baseline __VA_OPT__(, ) __VA_ARGS__)

#endif
