// Benchmarks report speed as ratios against a named baseline measured in
// the same run: TEV_BENCH_RATIO("what", "BM_ours/64", "BM_baseline/64")
// prints time(ours) / time(baseline) after all benchmarks have run.
#ifndef TEV_BENCH_RATIO_H
#define TEV_BENCH_RATIO_H

namespace tevbench {
int register_ratio(const char* label, const char* benchmark, const char* baseline);
}

#define TEV_BENCH_CONCAT2(a, b) a##b
#define TEV_BENCH_CONCAT(a, b) TEV_BENCH_CONCAT2(a, b)
#define TEV_BENCH_RATIO(label, benchmark, baseline) \
  static const int TEV_BENCH_CONCAT(tev_bench_ratio_, __LINE__) = ::tevbench::register_ratio(label, benchmark, baseline)

#endif
