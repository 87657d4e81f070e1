#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "memory/injected_heap.h"
#include "memory/memory_internal.h"
#include "support/child.h"
#include "tev/tev_memory.h"

namespace {

using tev::mem::area_of;
using tev::mem::tail_of;
using tevtest::chain_mismatch;
using tevtest::InjectedHeap;

constexpr const char* kOutOfMemoryLine =
    " Serious error - out of virtual memory. Starting recovery attempt.\n";
constexpr const char* kFatalLine = "Serious internal error; cannot continue.\n";

bool all_bytes(const void* p, size_t n, unsigned char value) {
  const auto* bytes = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (bytes[i] != value) return false;
  return true;
}

// Every test leaves the chain as it found it; this is what it found.
class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override { baseline_ = tevtest::chain_now(); }
  std::string chain_is(std::vector<void*> blocks) const {
    std::vector<void*> expected = baseline_;
    expected.insert(expected.end(), blocks.begin(), blocks.end());
    return chain_mismatch(expected);
  }
  std::vector<void*> baseline_;
};

TEST_F(MemoryTest, AreasAreHeaderRoundedUserAreaAndTail) {
  struct Case {
    int32_t size;
    uint32_t area;
  };
  const Case cases[] = {{1, 24}, {7, 24}, {8, 24}, {9, 32}, {3976, 3992}, {3984, 4000}, {3985, 4008}};
  for (const Case& c : cases) {
    for (int xar : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "size " << c.size << " xar " << xar);
      void* block = getmem_xar(c.size, xar);
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
      tev::mem::AreaHeader* area = area_of(block);
      EXPECT_EQ(area->user_bytes, c.size);
      EXPECT_EQ(tev::mem::area_size(c.size), c.area);
      // The tail sits right behind the rounded user area: 8 + rounded + 8 = area.
      auto* tail = reinterpret_cast<tev::mem::AreaTail*>(reinterpret_cast<char*>(area) + c.area - 8);
      EXPECT_EQ(tail, tail_of(area));
      EXPECT_EQ(tail->flags, xar ? 0xFFFFFFFFu : 0x7FFFFFFFu);
      EXPECT_EQ(tail->next, nullptr);
      rlsmem(block);
    }
  }
  EXPECT_EQ(chain_is({}), "");
}

TEST_F(MemoryTest, ZeroSizeAndNullChangeNothing) {
  EXPECT_EQ(getmem(0), nullptr);
  EXPECT_EQ(getmem_xar(0, 1), nullptr);
  // The general path refuses a new area of size 0 as getmem does: such an
  // area's tail would sit where its fill writes.
  for (int xar : {0, 1}) {
    EXPECT_EQ(manage_memory(0, nullptr, xar), nullptr);
    EXPECT_EQ(relocmem(nullptr, 0, xar), nullptr);
  }
  EXPECT_EQ(rlsmem(nullptr), 0);
  EXPECT_EQ(chain_is({}), "");
  // The chain still checks out: a new block after them is released cleanly.
  void* block = getmem(8);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(chain_is({block}), "");
  rlsmem(block);
}

TEST_F(MemoryTest, NewBlocksReadZeroEvenFromDirtyHeapMemory) {
  InjectedHeap heap;
  heap.dirty = true;
  // The sizes cross each way a block is cleared: one word, one to four
  // stores that overlap at the end, a loop and its last partial round, and
  // a call of memset for large blocks.
  for (int32_t size :
       {1, 8, 13, 16, 24, 25, 32, 56, 57, 64, 65, 127, 128, 129, 1000, 1024, 3984, 4088, 4089, 70000}) {
    auto* block = static_cast<unsigned char*>(getmem(size));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(all_bytes(block, size, 0)) << size;
    // Clearing stops at the rounded user area: the tail behind it is whole.
    EXPECT_EQ(tail_of(area_of(block))->next, nullptr) << size;
    EXPECT_EQ(tail_of(area_of(block))->flags, 0x7FFFFFFFu) << size;
    rlsmem(block);
  }
}

TEST_F(MemoryTest, ReleaseFillsSmallAreasWholeAndLargeOnesAtBothEnds) {
  struct Case {
    int32_t size;
    bool whole;
  };
  // Areas of 24 to 3992 bytes are filled by stores that overlap at the end.
  const Case cases[] = {{1, true},  {8, true},   {16, true},   {40, true},    {48, true},
                        {56, true}, {100, true}, {3976, true}, {3984, false}, {100000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const size_t area = tev::mem::area_size(c.size);
    std::vector<unsigned char> seen;
    InjectedHeap heap;
    heap.before_release = [&](const unsigned char* a) { seen.assign(a, a + area); };
    void* block = getmem(c.size);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5A, c.size);
    EXPECT_EQ(rlsmem(block), 0);
    ASSERT_EQ(seen.size(), area);
    if (c.whole) {
      EXPECT_TRUE(all_bytes(seen.data(), area, 0xFF));
    } else {
      EXPECT_TRUE(all_bytes(seen.data(), 1000, 0xFF));
      EXPECT_TRUE(all_bytes(seen.data() + area - 1000, 1000, 0xFF));
      // The caller's bytes between the two ends are left as they were.
      EXPECT_TRUE(all_bytes(seen.data() + 1000, area - 2000, 0x5A));
    }
  }
}

TEST_F(MemoryTest, ChainKeepsAllocationOrderThroughReleases) {
  void* b[5];
  for (void*& p : b) p = getmem(24);
  EXPECT_EQ(chain_is({b[0], b[1], b[2], b[3], b[4]}), "");
  rlsmem(b[0]);  // the first
  EXPECT_EQ(chain_is({b[1], b[2], b[3], b[4]}), "");
  rlsmem(b[2]);  // a middle one
  EXPECT_EQ(chain_is({b[1], b[3], b[4]}), "");
  rlsmem(b[4]);  // the last
  EXPECT_EQ(chain_is({b[1], b[3]}), "");
  void* added = getmem(8);  // new areas go to the end
  EXPECT_EQ(chain_is({b[1], b[3], added}), "");
  rlsmem(b[1]);
  rlsmem(added);
  rlsmem(b[3]);  // the only one
  EXPECT_EQ(chain_is({}), "");
  if (baseline_.empty()) {
    EXPECT_EQ(tev::mem::chain_first(), nullptr);
    EXPECT_EQ(tev::mem::chain_last(), nullptr);
  }
}

// Relocation keeps the old bytes, zeroes the new ones and keeps the
// area's place, whether the heap grows it in place or moves it.
TEST_F(MemoryTest, RelocationKeepsContentsAndPlace) {
  for (bool move : {false, true}) {
    SCOPED_TRACE(move ? "moving heap" : "standard realloc");
    InjectedHeap heap;
    heap.always_move = move;
    heap.dirty = true;
    void* first = getmem(16);
    auto* block = static_cast<unsigned char*>(getmem(100));
    void* last = getmem(16);
    std::memset(block, 0x11, 100);

    auto* grown = static_cast<unsigned char*>(relocmem(block, 5000, 0));
    ASSERT_NE(grown, nullptr);
    if (move) {
      EXPECT_NE(grown, block);
    }
    EXPECT_TRUE(all_bytes(grown, 100, 0x11));
    EXPECT_TRUE(all_bytes(grown + 100, 4900, 0));
    EXPECT_EQ(area_of(grown)->user_bytes, 5000);
    EXPECT_EQ(chain_is({first, grown, last}), "");

    auto* shrunk = static_cast<unsigned char*>(relocmem(grown, 40, 0));
    ASSERT_NE(shrunk, nullptr);
    EXPECT_TRUE(all_bytes(shrunk, 40, 0x11));
    EXPECT_EQ(chain_is({first, shrunk, last}), "");

    // The first and the last area of the chain move too.
    void* new_first = relocmem(first, 3000, 0);
    void* new_last = relocmem(last, 3000, 0);
    EXPECT_EQ(chain_is({new_first, shrunk, new_last}), "");
    rlsmem(new_first);
    rlsmem(shrunk);
    rlsmem(new_last);
    EXPECT_EQ(chain_is({}), "");
  }
}

TEST_F(MemoryTest, RelocationSetsTheFlagsAsPassed) {
  void* block = getmem_xar(16, 1);
  tail_of(area_of(block))->flags = 0x80000005u;  // a loop index, as another path might leave it
  block = relocmem(block, 32, 1);
  EXPECT_EQ(tail_of(area_of(block))->flags, 0xFFFFFFFFu);
  block = relocmem(block, 48, 0);  // the flag is kept only when passed again
  EXPECT_EQ(tail_of(area_of(block))->flags, 0x7FFFFFFFu);
  rlsmem(block);
}

// Writes n bytes at p across a heap block's end, which AddressSanitizer
// would stop before the library could see the damage. (With it, blocks lie
// apart and the overrun stays in the space between them.)
__attribute__((no_sanitize("address"), noinline)) void overrun_bytes(void* p, unsigned char value, size_t n) {
  auto* bytes = static_cast<volatile unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) bytes[i] = value;
}

// Damage that the checks catch: one line under the routine's name, then the
// fatal stop with status 2, or SIGABRT when ALLOW_CRASH is set.
TEST(MemoryDamage, IsStoppedWithTheRoutinesLine) {
  struct Case {
    const char* name;
    std::function<void()> run;
    std::string out;
  };
  // Writes four bytes just past a block's user bytes: its tail's next link.
  auto overrun = [](void* block, int32_t size) { std::memset(static_cast<char*>(block) + size, 0x41, 4); };
  const std::string corrupt = "memory chain is corrupt\n";
  const Case cases[] = {
      {"overrun tail, release of the successor",
       [&] {
         void* a = getmem(24);
         void* b = getmem(24);
         overrun(a, 24);
         rlsmem(b);
       },
       "rlsmem:  " + corrupt},
      {"overrun tail, relocation of the successor",
       [&] {
         void* a = getmem(24);
         void* b = getmem(24);
         overrun(a, 24);
         relocmem(b, 64, 0);
       },
       "manage_memory:  " + corrupt},
      {"overrun tail of the last area, new area",
       [&] {
         void* a = getmem(8);
         overrun(a, 8);
         getmem(8);
       },
       "manage_memory:  " + corrupt},
      {"underrun into the header, release",
       [&] {
         getmem(24);
         char* b = static_cast<char*>(getmem(24));
         std::memset(b - 4, 0, 4);  // its previous link
         rlsmem(b);
       },
       "rlsmem:  " + corrupt},
      {"a block that is not in the chain",
       [&] {
         getmem(8);
         alignas(8) unsigned char fake[32] = {};
         reinterpret_cast<tev::mem::AreaHeader*>(fake)->user_bytes = 8;
         rlsmem(fake + 8);
       },
       "rlsmem:  " + corrupt},
      // Damage that sends the links, or the size that places the tail,
      // anywhere: the check must not follow them.
      {"12-byte overrun into the next header, release of the next",
       [&] {
         void* a = getmem(24);
         void* b = getmem(24);
         overrun_bytes(static_cast<char*>(a) + 24, 0x41, 12);
         rlsmem(b);
       },
       "rlsmem:  " + corrupt},
      {"12-byte overrun into the next header, release of the overrun block",
       [&] {
         void* a = getmem(24);
         getmem(24);
         overrun_bytes(static_cast<char*>(a) + 24, 0x41, 12);
         rlsmem(a);
       },
       "rlsmem:  " + corrupt},
      {"12-byte overrun into the next header, relocation of the next",
       [&] {
         void* a = getmem(24);
         void* b = getmem(24);
         overrun_bytes(static_cast<char*>(a) + 24, 0x41, 12);
         relocmem(b, 64, 0);
       },
       "manage_memory:  " + corrupt},
      {"damaged size in the header, release",
       [&] {
         getmem(24);
         void* b = getmem(24);
         getmem(24);
         area_of(b)->user_bytes = 0x3FFFFFF0;
         rlsmem(b);
       },
       "rlsmem:  " + corrupt},
      {"damaged previous link in the header, release",
       [&] {
         getmem(24);
         void* b = getmem(24);
         area_of(b)->previous = reinterpret_cast<tev::mem::AreaHeader*>(0x41414140);
         rlsmem(b);
       },
       "rlsmem:  " + corrupt},
      {"damaged size of the last area, new area",
       [&] {
         void* a = getmem(24);
         area_of(a)->user_bytes = 0x3FFFFFF0;
         getmem(8);
       },
       "manage_memory:  " + corrupt},
      {"double release",
       [&] {
         void* a = getmem(24);
         getmem(24);
         rlsmem(a);
         rlsmem(a);
       },
       "rlsmem:  " + corrupt},
      {"double release of the only block",
       [&] {
         void* a = getmem(5000);
         rlsmem(a);
         rlsmem(a);
       },
       "rlsmem:  " + corrupt},
      {"relocation after release",
       [&] {
         void* a = getmem(24);
         getmem(24);
         rlsmem(a);
         relocmem(a, 64, 0);
       },
       "manage_memory:  " + corrupt},
      {"negative size", [] { getmem(-1); }, ""},
      {"negative size, xarray storage", [] { getmem_xar(-8, 1); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto stopped = tevtest::run_in_child([&] {
      unsetenv("ALLOW_CRASH");
      c.run();
    });
    EXPECT_TRUE(stopped.exited);
    EXPECT_EQ(stopped.exit_code, 2);
    EXPECT_EQ(stopped.out, c.out + kFatalLine);

    auto crashed = tevtest::run_in_child([&] {
      const rlimit no_core = {0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      setenv("ALLOW_CRASH", "0", 1);
      c.run();
    });
    EXPECT_FALSE(crashed.exited);
    EXPECT_EQ(crashed.signal, SIGABRT);
    EXPECT_EQ(crashed.out, c.out + "Allowing crash: crash()\n");
  }
}

// A sequence of requests with a model of what must be live. Every step
// checks the chain and every live block; a request whose heap request was
// made to fail must return null and leave everything as it was.
class Sequence {
 public:
  explicit Sequence(InjectedHeap& heap) : heap_(heap), baseline_(tevtest::chain_now()) {}

  void run() {
    allocate('a', 40, 0);
    allocate('b', 5000, 1);
    allocate('c', 8, 0);
    relocate('a', 3000, 0);
    relocate('b', 100, 1);
    release('c');
    allocate('d', 4000, 0);
    relocate('a', 64000, 1);
    relocate('d', 24, 0);
    release('a');
    release('d');
    release('b');
  }
  const std::string& problems() const { return problems_; }
  int step() const { return step_; }

 private:
  struct Live {
    char name;
    unsigned char* block;
    int32_t size;
    int xar;
  };

  Live* find(char name) {
    for (Live& l : live_)
      if (l.name == name) return &l;
    return nullptr;
  }
  void problem(const std::string& what) { problems_ += "step " + std::to_string(step_) + ": " + what + "\n"; }

  void allocate(char name, int32_t size, int xar) {
    ++step_;
    const long failures = heap_.failures();
    auto* block = static_cast<unsigned char*>(getmem_xar(size, xar));
    if (heap_.failures() != failures) {
      if (block != nullptr) problem("a failed allocation returned a block");
    } else if (block == nullptr) {
      problem("the allocation failed");
    } else {
      if (!all_bytes(block, size, 0)) problem("a new block is not zero");
      std::memset(block, name, size);
      live_.push_back({name, block, size, xar});
    }
    verify();
  }

  void relocate(char name, int32_t size, int xar) {
    ++step_;
    Live* l = find(name);
    if (l == nullptr) return;  // its allocation failed; a caller would not go on with it
    const long failures = heap_.failures();
    auto* block = static_cast<unsigned char*>(relocmem(l->block, size, xar));
    if (heap_.failures() != failures) {
      if (block != nullptr) problem("a failed relocation returned a block");
    } else if (block == nullptr) {
      problem("the relocation failed");
    } else {
      if (size > l->size && !all_bytes(block + l->size, size - l->size, 0))
        problem("grown bytes are not zero");
      if (size > l->size) std::memset(block + l->size, name, size - l->size);
      *l = {name, block, size, xar};
    }
    verify();
  }

  void release(char name) {
    ++step_;
    Live* l = find(name);
    if (l == nullptr) return;
    if (rlsmem(l->block) != 0) problem("rlsmem did not give 0");
    live_.erase(live_.begin() + (l - live_.data()));
    verify();
  }

  void verify() {
    std::vector<void*> expected = baseline_;
    for (const Live& l : live_) expected.push_back(l.block);
    std::string chain = chain_mismatch(expected);
    if (!chain.empty()) problem(chain);
    for (const Live& l : live_) {
      if (!all_bytes(l.block, l.size, static_cast<unsigned char>(l.name)))
        problem(std::string("block ") + l.name + " lost its contents");
      if (area_of(l.block)->user_bytes != l.size)
        problem(std::string("block ") + l.name + " has the wrong size");
      if ((tail_of(area_of(l.block))->flags >> 31) != static_cast<uint32_t>(l.xar))
        problem(std::string("block ") + l.name + " has the wrong xarray flag");
    }
  }

  InjectedHeap& heap_;
  std::vector<void*> baseline_;
  std::vector<Live> live_;
  std::string problems_;
  int step_ = 0;
};

TEST(MemoryOutOfMemory, EveryHeapRequestOfASequenceMayFail) {
  long total = 0;
  {
    InjectedHeap heap;
    Sequence sequence(heap);
    sequence.run();
    ASSERT_EQ(sequence.problems(), "");
    total = heap.requests();
  }
  ASSERT_GT(total, 5);
  for (bool move : {false, true}) {
    for (long n = 1; n <= total + 1; ++n) {
      SCOPED_TRACE(testing::Message() << "request " << n << (move ? ", moving heap" : ""));
      auto child = tevtest::run_in_child([&] {
        InjectedHeap heap;
        heap.always_move = move;
        heap.dirty = move;
        heap.fail_at(n);
        Sequence sequence(heap);
        sequence.run();
        std::fputs(sequence.problems().c_str(), stderr);
      });
      EXPECT_TRUE(child.exited);
      EXPECT_EQ(child.exit_code, 0);
      EXPECT_EQ(child.err, "");
      EXPECT_EQ(child.out, n <= total ? kOutOfMemoryLine : "");
    }
  }
}

}  // namespace
