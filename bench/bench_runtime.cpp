// The memory manager and expandable arrays against the standard library
// doing the same work: a zeroed block allocated and released, and an array
// of bytes filled one byte at a time.
#include <benchmark/benchmark.h>

#include <cstdint>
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

// The floor of getmem+rlsmem: what any manager bound by its rules must do
// besides the heap's own work: a block zeroed over its size, and its whole
// area (header, rounded block, tail: 16 bytes more) overwritten with 0xFF
// before it goes back (at both ends only from 4000 bytes). The difference
// to getmem+rlsmem is the chain: linking, checking and unlinking.
void BM_zero_fill_floor(benchmark::State& state) {
  const auto size = static_cast<size_t>(state.range(0));
  const size_t area = (size + 7) / 8 * 8 + 16;
  for (auto _ : state) {
    char* block = static_cast<char*>(std::malloc(area));
    benchmark::DoNotOptimize(block);
    std::memset(block + 8, 0, size);
    benchmark::ClobberMemory();
    if (area < 4000) {
      std::memset(block, 0xFF, area);
    } else {
      std::memset(block, 0xFF, 1000);
      std::memset(block + area - 1000, 0xFF, 1000);
    }
    benchmark::ClobberMemory();
    std::free(block);
  }
}
BENCHMARK(BM_zero_fill_floor)->Arg(64)->Arg(1024)->Arg(65536);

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

// The floor of a checked append: what any append bound by the array's
// rules must do per byte (the head mark and element size, the block size
// against the header, the tail mark, the count against the room: an
// array that fails any of them is stopped, never written), written out
// with nothing else, on a block laid out as XAR_ALLOC lays it out. The
// difference to push_back is the price of those checks; the difference
// between XAR_APPEND and this row is the rest of XAR_APPEND.
[[gnu::always_inline]] inline bool checked_append(char** array, char c) {
  unsigned char* e = reinterpret_cast<unsigned char*>(*array);
  uint32_t size_and_mark, head, block_bytes, count;
  uint16_t mark;
  std::memcpy(&size_and_mark, e - 4, 4);
  std::memcpy(&head, e - 8, 4);
  std::memcpy(&block_bytes, e - 16, 4);
  const uint32_t units_bytes = (head & 0x7FFFFu) * 8u;
  unsigned char* trailer = e + units_bytes - 16u;
  std::memcpy(&mark, trailer, 2);
  std::memcpy(&count, trailer + 4, 4);
  if (size_and_mark != 0x48580001u || block_bytes != units_bytes || mark != 0x5458u ||
      count >= units_bytes - 16u)
    return false;
  e[count] = static_cast<unsigned char>(c);
  ++count;
  std::memcpy(trailer + 4, &count, 4);
  return true;
}

void BM_checked_append_floor(benchmark::State& state) {
  for (auto _ : state) {
    char* buffer = static_cast<char*>(XAR_ALLOC(0, 1, 300));
    for (int i = 0; i < kBytes; ++i) {
      const char c = static_cast<char>(i);
      if (!checked_append(&buffer, c)) XAR_APPEND(&buffer, 1, &c);  // growth: as XAR_APPEND grows
    }
    benchmark::DoNotOptimize(buffer);
    XAR_FREE(&buffer);
  }
  state.SetItemsProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_checked_append_floor);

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
                1.3);
TEV_BENCH_RATIO("getmem+rlsmem 1 KiB / malloc+memset+free", "BM_getmem_rlsmem/1024",
                "BM_malloc_memset_free/1024", 1.3);
TEV_BENCH_RATIO("getmem+rlsmem 64 KiB / malloc+memset+free", "BM_getmem_rlsmem/65536",
                "BM_malloc_memset_free/65536", 1.1);
TEV_BENCH_RATIO("floor: malloc+zero+0xFF fill of the area+free 64 B / malloc+memset+free",
                "BM_zero_fill_floor/64", "BM_malloc_memset_free/64");
TEV_BENCH_RATIO("floor: malloc+zero+0xFF fill of the area+free 1 KiB / malloc+memset+free",
                "BM_zero_fill_floor/1024", "BM_malloc_memset_free/1024");
TEV_BENCH_RATIO("1-byte XAR_APPEND in a loop / std::vector::push_back", "BM_xar_append_byte",
                "BM_vector_push_back", 1.5);
TEV_BENCH_RATIO("floor: 1-byte append with the same checks written out / std::vector::push_back",
                "BM_checked_append_floor", "BM_vector_push_back");

}  // namespace
