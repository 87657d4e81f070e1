// The host binding's costs against plain baselines measured in the same
// run: a call through a resolved forwarding entry against a direct call
// through a function pointer, and resolving every entry name with
// find_host_entry against std::lower_bound over the same table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "binding/binding_internal.h"
#include "binding/entry_info.h"
#include "ratio.h"
#include "tev/tev.h"

namespace {

// The host function behind the entry and the baseline alike.
extern "C" __attribute__((noinline)) int host_mdl_current_get(TevWord context, TevMdl* model) {
  benchmark::DoNotOptimize(context);
  *model = nullptr;
  return 0;
}

TevHostFunction as_host(int (*f)(TevWord, TevMdl*)) {
  return reinterpret_cast<TevHostFunction>(reinterpret_cast<void (*)()>(f));
}

// Every entry name in the host's order, each with a function address.
const std::vector<HostEntry>& all_entries() {
  static const std::vector<HostEntry> table = [] {
    std::vector<HostEntry> t;
    for (int i = 0; i < tevbind::entry_info_count; ++i)
      t.push_back({as_host(&host_mdl_current_get), tevbind::entry_info[i].entry_name});
    std::sort(t.begin(), t.end(),
              [](const HostEntry& a, const HostEntry& b) { return std::strcmp(a.name, b.name) < 0; });
    return t;
  }();
  return table;
}

void use_all_entries() {
  tevbind::entry_table = all_entries().data();
  tevbind::entry_count = static_cast<int>(all_entries().size());
  tevbind::host_context = 0x1234;
}

void BM_entry_call(benchmark::State& state) {
  use_all_entries();
  TevMdl model = nullptr;
  TevMdlCurrentGet(&model);  // resolves it
  for (auto _ : state) benchmark::DoNotOptimize(TevMdlCurrentGet(&model));
}
BENCHMARK(BM_entry_call);

void BM_pointer_call(benchmark::State& state) {
  int (*function)(TevWord, TevMdl*) = &host_mdl_current_get;
  TevWord context = 0x1234;
  TevMdl model = nullptr;
  for (auto _ : state) {
    benchmark::DoNotOptimize(function);
    benchmark::DoNotOptimize(context);
    benchmark::DoNotOptimize(function(context, &model));
  }
}
BENCHMARK(BM_pointer_call);

void BM_find_all(benchmark::State& state) {
  use_all_entries();
  for (auto _ : state)
    for (int i = 0; i < tevbind::entry_info_count; ++i)
      benchmark::DoNotOptimize(find_host_entry(tevbind::entry_info[i].entry_name));
  state.SetItemsProcessed(state.iterations() * tevbind::entry_info_count);
}
BENCHMARK(BM_find_all);

void BM_lower_bound_all(benchmark::State& state) {
  const std::vector<HostEntry>& table = all_entries();
  for (auto _ : state)
    for (int i = 0; i < tevbind::entry_info_count; ++i) {
      const char* name = tevbind::entry_info[i].entry_name;
      auto it = std::lower_bound(table.begin(), table.end(), name, [](const HostEntry& e, const char* n) {
        return std::strcmp(e.name, n) < 0;
      });
      benchmark::DoNotOptimize(it != table.end() && std::strcmp(it->name, name) == 0 ? it->function
                                                                                     : nullptr);
    }
  state.SetItemsProcessed(state.iterations() * tevbind::entry_info_count);
}
BENCHMARK(BM_lower_bound_all);

TEV_BENCH_RATIO("call through a resolved forwarding entry / direct call through a function pointer",
                "BM_entry_call", "BM_pointer_call", 1.35);
TEV_BENCH_RATIO("find_host_entry over 1180 names / std::lower_bound on the same table", "BM_find_all",
                "BM_lower_bound_all", 1.0);

}  // namespace
