// The memory manager and expandable arrays against the standard library
// doing the same work: a zeroed block allocated and released, and an array
// of bytes filled one byte at a time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "ratio.h"
#include "tev/tev_memory.h"
#include "tev/tev_xarray.h"

namespace {

// getmem zeroes the block and links it; rlsmem checks the links and
// overwrites the area (small areas whole, large ones at both ends).
void BM_getmem_rlsmem(benchmark::State& state) {
  const auto size = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    void* block = getmem(size);
    benchmark::DoNotOptimize(block);
    rlsmem(block);
  }
}
BENCHMARK(BM_getmem_rlsmem)->Arg(64)->Arg(1024)->Arg(65536);

// The baseline: a zeroed block from the heap and back.
void BM_malloc_memset_free(benchmark::State& state) {
  const auto size = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    void* block = std::malloc(size);
    // Keeps the compiler from fusing the two into calloc.
    benchmark::DoNotOptimize(block);
    std::memset(block, 0, size);
    benchmark::ClobberMemory();
    std::free(block);
  }
}
BENCHMARK(BM_malloc_memset_free)->Arg(64)->Arg(1024)->Arg(65536);

constexpr int kBytes = 4096;

// A byte buffer as the formatter keeps it, grown by single appends.
void BM_xar_append_byte(benchmark::State& state) {
  for (auto _ : state) {
    char* buffer = static_cast<char*>(XAR_ALLOC(0, 1, 300));
    for (int i = 0; i < kBytes; ++i) {
      const char c = static_cast<char>(i);
      XAR_APPEND(&buffer, 1, &c);
    }
    benchmark::DoNotOptimize(buffer);
    XAR_FREE(&buffer);
  }
  state.SetItemsProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_xar_append_byte);

void BM_vector_push_back(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<char> buffer;
    for (int i = 0; i < kBytes; ++i) buffer.push_back(static_cast<char>(i));
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_vector_push_back);

TEV_BENCH_RATIO("getmem+rlsmem 64 B / malloc+memset+free", "BM_getmem_rlsmem/64", "BM_malloc_memset_free/64",
                1.5);
TEV_BENCH_RATIO("getmem+rlsmem 1 KiB / malloc+memset+free", "BM_getmem_rlsmem/1024",
                "BM_malloc_memset_free/1024", 1.5);
TEV_BENCH_RATIO("getmem+rlsmem 64 KiB / malloc+memset+free", "BM_getmem_rlsmem/65536",
                "BM_malloc_memset_free/65536", 1.2);
TEV_BENCH_RATIO("1-byte XAR_APPEND in a loop / std::vector::push_back", "BM_xar_append_byte",
                "BM_vector_push_back", 2.5);

}  // namespace
