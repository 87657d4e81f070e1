/*
 * Tests the xarray: its block layout byte for byte, allocation parameters, null arrays, the fatal
 * stops and their lines, single operations, and heap failures. Cases that must stop or fault run
 * in a child process so that the exit status and output can be compared. Arrays keeps a model of
 * each live array's bytes, room and moves, and its check() compares all of them plus the memory
 * chain against a baseline taken when it was built. XarrayRandom feeds Arrays with random
 * operations. ArraySequence replays a fixed sequence in which the n-th heap request fails, after a
 * first clean run has recorded which kind of step makes each request.
 */
#include <gtest/gtest.h>

#include <csignal>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "memory/injected_heap.h"
#include "memory/memory_internal.h"
#include "support/child.h"
#include "tev/tev_memory.h"
#include "tev/tev_xarray.h"
#include "xarray/xarray_layout.h"

namespace {

using tev::xar::header_of;
using tev::xar::trailer_of;
using Bytes = std::vector<unsigned char>;

// The fatal stop prints this line after the operation's own line, and every stopping child's
// output is compared against it.
constexpr const char* kFatalLine = "Serious internal error; cannot continue.\n";
// Printed first when a heap request fails, before the operation's "out of memory" line; the
// process then goes on.
constexpr const char* kOutOfMemoryLine = " Serious error - out of virtual memory. Starting recovery attempt.\n";

// The number of elements the block has room for, which is not the count in use.
int32_t capacity(void* elements) { return tev::xar::room(header_of(elements)); }
// Starts at -1 on allocation and drops by one on each move, so after one move it reads -2.
int moves(void* elements) { return trailer_of(header_of(elements))->moves; }

// The bytes of the elements in use.
Bytes contents(void* elements) {
  // Returns before header_of, which would otherwise read below a null pointer.
  if (elements == nullptr) return {};
  const auto* p = static_cast<const unsigned char*>(elements);
  // XAR_COUNT takes the address of an array variable; here that is the local copy.
  return Bytes(p, p + static_cast<size_t>(XAR_COUNT(&elements)) * header_of(elements)->elem_size);
}

// Empty when the marks are in place, the block is what the memory manager
// holds, and every slot from the count up to the room reads zero.
std::string damage(void* elements) {
  // Each check returns its own name, so only the first broken one is reported.
  tev::xar::Header* header = header_of(elements);
  if (header->head_mark != tev::xar::kHeadMark) return "head mark";
  const tev::xar::Trailer* trailer = trailer_of(header);
  if (trailer->tail_mark != tev::xar::kTailMark) return "tail mark";
  // The memory manager's user size must equal 8 bytes times the header's units, which include
  // header and trailer.
  if (tev::mem::area_of(header)->user_bytes != static_cast<int32_t>(8 * tev::xar::units(header)))
    return "block size";
  // The top bit of the memory manager's tail flags must be set on every xarray block.
  if ((tev::mem::tail_of(tev::mem::area_of(header))->flags >> 31) != 1) return "xarray flag";
  const auto* p = static_cast<const unsigned char*>(elements);
  const size_t used = static_cast<size_t>(trailer->count) * header->elem_size;
  const size_t room = static_cast<size_t>(capacity(elements)) * header->elem_size;
  // Anything left behind past the count by a shrink, a growth or a dirty heap shows up here.
  for (size_t i = used; i < room; ++i)
    if (p[i] != 0) return "spare room is not zero at byte " + std::to_string(i);
  return "";
}

TEST(XarrayLayout, HeaderAndTrailerByteForByte) {
  // Count 3, element size 4, extension 5.
  void* x = XAR_ALLOC(3, 4, 5);
  ASSERT_NE(x, nullptr);
  const auto* block = reinterpret_cast<const unsigned char*>(header_of(x));
  // U = (3 * 4 + 7) / 8 + 2 = 4 units: a 32-byte block.
  EXPECT_EQ(tev::mem::area_of(block)->user_bytes, 32);
  // Units 4 in the low bits, the extension 5 three bits up in the third byte, element size 4 as 16
  // bits, then the head mark.
  const unsigned char header[8] = {4, 0, 5 << 3, 0, 4, 0, 'X', 'H'};
  EXPECT_EQ(std::memcmp(block, header, 8), 0);
  const unsigned char zero[16] = {};
  // Two units of room: 16 bytes, room for 4 elements of 4, all zero although only 3 are counted.
  EXPECT_EQ(std::memcmp(block + 8, zero, 16), 0);
  // Tail mark, moves -1 as 16 bits, then the count 3 as 32 bits.
  const unsigned char trailer[8] = {'X', 'T', 0xFF, 0xFF, 3, 0, 0, 0};
  EXPECT_EQ(std::memcmp(block + 24, trailer, 8), 0);
  // The memory manager's flags are all ones, so the xarray bit is set.
  EXPECT_EQ(tev::mem::tail_of(tev::mem::area_of(block))->flags, 0xFFFFFFFFu);
  XAR_FREE(&x);
  EXPECT_EQ(x, nullptr);
}

TEST(XarrayAlloc, StoresWhatItIsAskedFor) {
  struct Case {
    int32_t count, elem_size, ext;
    int32_t stored_ext, max_count;
  };
  // max_count is 2047984 divided by the element size, rounded down: 2047984 / 100 = 20479, / 128 =
  // 15999, / 65535 = 31.
  const Case cases[] = {
      {1, 1, 10000, 8191, 2047984},  // the 13-bit field keeps at most 8191
      {0, 100, 1, 2, 20479},         // small elements, count 0: extension 2
      {0, 128, 1, 1, 15999},
      {1, 4, 1, 1, 511996},          // only for count 0
      {1, 65535, 1, 1, 31},          // the largest element size
      {2047984, 1, 1, 1, 2047984},   // exactly the limit
      {511996, 4, 3, 3, 511996},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << ", " << c.elem_size << ", " << c.ext);
    void* x = XAR_ALLOC(c.count, c.elem_size, c.ext);
    ASSERT_NE(x, nullptr);
    // The outputs are preset to values XAR_PARAMS must overwrite; count starts at -1 so that a 0
    // it leaves alone still fails.
    int32_t size = 0, ext = 0, count = -1, max = 0;
    XAR_PARAMS(&x, &size, &ext, &count, &max);
    EXPECT_EQ(size, c.elem_size);
    EXPECT_EQ(ext, c.stored_ext);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(max, c.max_count);
    XAR_PARAMS(&x, nullptr, nullptr, nullptr, nullptr);  // every out-pointer is optional
    EXPECT_EQ(moves(x), -1);
    EXPECT_EQ(damage(x), "");
    XAR_FREE(&x);
  }
  // An extension of 0 with count 0 gives null instead of stopping, unlike "extension 0 with a
  // count" in the fatal cases.
  EXPECT_EQ(XAR_ALLOC(0, 0, 0), nullptr);
  EXPECT_EQ(XAR_ALLOC(0, 8, 0), nullptr);
}

TEST(XarrayNull, IsAValidEmptyArrayWhereAllowed) {
  // Runs in a child so that a stop on a null array could not end the test program; nothing may be
  // printed on either stream.
  auto child = tevtest::run_in_child([] {
    char* x = nullptr;
    if (XAR_COUNT(&x) != 0 || XAR_LAST(&x) != nullptr || XAR_RESIZE(&x, 0) != 0 ||
        XAR_APPEND(&x, 0, "abc") != nullptr)
      std::fputs("wrong result\n", stderr);
    XAR_FREE(&x);
    if (x != nullptr) std::fputs("variable changed\n", stderr);
  });
  EXPECT_TRUE(child.exited);
  EXPECT_EQ(child.exit_code, 0);
  EXPECT_EQ(child.out, "");
  EXPECT_EQ(child.err, "");
}

// Requests that stop the process: one line under the operation's name,
// then the fatal stop.
TEST(XarrayFatal, BadArraysAndRequestsStopWithTheirLine) {
  struct Case {
    const char* name;
    std::function<void()> run;
    const char* line;
  };
  // Static, so the capture-less lambdas can name it.
  static char* null_array = nullptr;
  // An array of count elements of 4 bytes with extension 2.
  auto make = [](int32_t count) { return static_cast<char*>(XAR_ALLOC(count, 4, 2)); };
  const Case cases[] = {
      {"element size 0", [] { XAR_ALLOC(5, 0, 1); }, "XAR_ALLOC:  invalid request"},
      {"negative count", [] { XAR_ALLOC(-1, 1, 1); }, "XAR_ALLOC:  invalid request"},
      {"negative element size", [] { XAR_ALLOC(1, -4, 1); }, "XAR_ALLOC:  invalid request"},
      {"extension 0 with a count", [] { XAR_ALLOC(1, 1, 0); }, "XAR_ALLOC:  invalid request"},
      {"element size 65536", [] { XAR_ALLOC(1, 65536, 1); }, "XAR_ALLOC:  invalid request"},
      {"element size 100000, count 0", [] { XAR_ALLOC(0, 100000, 1); }, "XAR_ALLOC:  invalid request"},
      {"one byte too big", [] { XAR_ALLOC(2047985, 1, 1); }, "XAR_ALLOC:  too big array"},
      {"one element too big", [] { XAR_ALLOC(511997, 4, 1); }, "XAR_ALLOC:  too big array"},
      {"shrink of null", [] { XAR_SHRINK(&null_array, 0); }, "XAR_SHRINK:  invalid array"},
      {"extend of null", [] { XAR_EXTEND(&null_array, 1); }, "XAR_EXTEND:  invalid array"},
      {"append to null", [] { XAR_APPEND(&null_array, 1, "a"); }, "XAR_EXTEND:  invalid array"},
      {"resize of null", [] { XAR_RESIZE(&null_array, 3); }, "XAR_RESIZE:  invalid array"},
      {"params of null", [] { XAR_PARAMS(&null_array, nullptr, nullptr, nullptr, nullptr); },
       "XAR_PARAMS:  invalid array"},
      {"no array variable", [] { XAR_COUNT(nullptr); }, "XAR_COUNT:  invalid array"},
      {"damaged head mark",
       [&] {
         char* x = make(3);
         // The byte just below the elements is the header's last byte, the 'H' of the head mark.
         x[-1] = 'h';
         XAR_COUNT(&x);
       },
       "XAR_COUNT:  invalid array"},
      {"damaged tail mark",
       [&] {
         char* x = make(3);
         trailer_of(header_of(x))->tail_mark = 0;
         XAR_LAST(&x);
       },
       "XAR_LAST:  invalid array"},
      {"damaged block size",
       [&] {
         char* x = make(3);
         header_of(x)->units_and_ext += 1000;  // the tail mark would be read far outside
         XAR_FREE(&x);
       },
       "XAR_FREE:  invalid array"},
      {"count beyond the room",
       [&] {
         char* x = make(3);
         trailer_of(header_of(x))->count = 1000;
         XAR_SHRINK(&x, 1);
       },
       "XAR_SHRINK:  invalid array"},
      {"a block that is not an xarray",
       [] {
         // A plain memory-manager block, with x 8 bytes in where an xarray's elements would begin,
         // so the header read below stays inside the block.
         char* block = static_cast<char*>(getmem(64));
         char* x = block + 8;
         XAR_APPEND(&x, 1, nullptr);
       },
       "XAR_EXTEND:  invalid array"},
      {"readable memory without the marks",
       [] {
         static char zeros[64];
         // 32 bytes into zeroed static memory, so the header and trailer reads land on readable
         // zeros without the marks.
         char* x = zeros + 32;
         XAR_COUNT(&x);
       },
       "XAR_COUNT:  invalid array"},
      {"an array used after its release",
       [&] {
         char* x = make(3);
         // A copy that still points into the released block after XAR_FREE clears x.
         char* kept = x;
         XAR_FREE(&x);
         XAR_COUNT(&kept);
       },
       "XAR_COUNT:  invalid array"},
      {"a pointer into the elements",
       [&] {
         char* x = make(8);
         // 16 bytes is four elements in, so the 8 bytes read as a header are elements.
         char* inside = x + 16;
         XAR_LAST(&inside);
       },
       "XAR_LAST:  invalid array"},
      {"negative extension",
       [&] {
         char* x = make(3);
         XAR_EXTEND(&x, -1);
       },
       "XAR_EXTEND:  invalid request"},
      {"negative append",
       [&] {
         char* x = make(3);
         XAR_APPEND(&x, -2, "abcdefgh");
       },
       "XAR_EXTEND:  invalid request"},
      {"shrink past the count",
       [&] {
         char* x = make(3);
         XAR_SHRINK(&x, 4);
       },
       "XAR_SHRINK:  invalid request"},
      {"negative shrink",
       [&] {
         char* x = make(3);
         XAR_SHRINK(&x, -1);
       },
       "XAR_SHRINK:  invalid request"},
      {"resize to a negative count",
       [&] {
         char* x = make(3);
         // A resize to a smaller count goes through the shrink check, so its line names
         // XAR_SHRINK.
         XAR_RESIZE(&x, -1);
       },
       "XAR_SHRINK:  invalid request"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer stops a read of released memory before the marks are
    // checked.
    if (std::string(c.name).find("after its release") != std::string::npos) continue;
#endif
    auto child = tevtest::run_in_child([&] {
      // Without ALLOW_CRASH the fatal stop exits with status 2 instead of ending as a crash.
      unsetenv("ALLOW_CRASH");
      c.run();
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.exit_code, 2);
    EXPECT_EQ(child.out, std::string(c.line) + "\n" + kFatalLine);
  }
}

// The check reads the marks where the array variable says they are; an
// address that cannot be read at all faults there, like any other read of
// it, before any line can be printed.
TEST(XarrayFatal, AnUnreadableArrayFaults) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizer takes the fault itself and exits";
#endif
  auto child = tevtest::run_in_child([] {
    unsetenv("ALLOW_CRASH");
    // The volatile keeps the compiler from treating the constant address specially.
    volatile uintptr_t unmapped = 0x10;  // in the first page, which is never mapped
    char* x = reinterpret_cast<char*>(unmapped);
    XAR_COUNT(&x);
  });
  // The process is killed by SIGSEGV before anything is printed, so no line is expected.
  EXPECT_FALSE(child.exited);
  EXPECT_EQ(child.signal, SIGSEGV);
  EXPECT_EQ(child.out, "");
}

TEST(XarrayOperations, ZeroCountsChangeNothing) {
  char* x = static_cast<char*>(XAR_ALLOC(2, 1, 4));
  x[0] = 'a';
  x[1] = 'b';
  char* const before = x;
  // Extending by 0 gives null, not a pointer to a new element.
  EXPECT_EQ(XAR_EXTEND(&x, 0), nullptr);
  // Appending 0 gives the last element, here x + 1, and leaves the contents alone.
  EXPECT_EQ(XAR_APPEND(&x, 0, "zz"), x + 1);
  EXPECT_EQ(XAR_SHRINK(&x, 0), x + 1);
  // A resize to the current count succeeds with 0.
  EXPECT_EQ(XAR_RESIZE(&x, 2), 0);
  EXPECT_EQ(x, before);
  EXPECT_EQ(contents(x), Bytes({'a', 'b'}));
  EXPECT_EQ(moves(x), -1);
  XAR_FREE(&x);
}

TEST(XarrayOperations, ShrinkClearsWhatItRemoves) {
  auto* x = static_cast<int32_t*>(XAR_ALLOC(5, 4, 1));
  for (int i = 0; i < 5; ++i) x[i] = 100 + i;
  // 5 - 3 leaves 2 elements; the result is the new last element, x + 1.
  EXPECT_EQ(XAR_SHRINK(&x, 3), x + 1);
  EXPECT_EQ(damage(x), "");
  // The room is still 5, so nothing moves, and the three slots cleared by the shrink come back as
  // zeros.
  auto* added = static_cast<int32_t*>(XAR_EXTEND(&x, 3));
  ASSERT_EQ(added, x + 2);
  EXPECT_EQ(x[0], 100);
  EXPECT_EQ(x[1], 101);
  EXPECT_EQ(x[2], 0);
  EXPECT_EQ(x[3], 0);
  EXPECT_EQ(x[4], 0);
  // Shrinking away every element returns null.
  EXPECT_EQ(XAR_SHRINK(&x, 5), nullptr);
  EXPECT_EQ(XAR_LAST(&x), nullptr);
  EXPECT_EQ(XAR_COUNT(&x), 0);
  XAR_FREE(&x);
}

// A move updates the variable that was passed, keeps the elements and
// counts down the move counter. Under this heap every move goes elsewhere
// and leaves the old place marked.
TEST(XarrayOperations, MovesKeepElementsAndCountDown) {
  tevtest::InjectedHeap heap;
  heap.always_move = true;
  auto* x = static_cast<int32_t*>(XAR_ALLOC(4, 4, 1));
  for (int i = 0; i < 4; ++i) x[i] = i + 1;
  const int32_t* before = x;
  // (4 * 4 + 7) / 8 + 2 = 4 units; minus header and trailer that leaves 16 bytes, room for 4 ints.
  EXPECT_EQ(capacity(x), 4);
  const int32_t more[] = {5, 6};
  // Six elements do not fit in the room of 4, so the array moves once and the counter goes from -1
  // to -2.
  auto* added = static_cast<int32_t*>(XAR_APPEND(&x, 2, more));
  EXPECT_NE(x, before);
  EXPECT_EQ(added, x + 4);
  EXPECT_EQ(moves(x), -2);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(x[i], i + 1);
  EXPECT_EQ(damage(x), "");
  XAR_FREE(&x);
}

// A source inside the array itself is read as the elements stood before
// the call, also when the append moves the array.
TEST(XarrayOperations, AppendFromItsOwnElements) {
  for (bool move : {false, true}) {
    SCOPED_TRACE(move ? "moving heap" : "standard realloc");
    tevtest::InjectedHeap heap;
    heap.always_move = move;
    auto* x = static_cast<int32_t*>(XAR_ALLOC(4, 4, 1));
    for (int i = 0; i < 4; ++i) x[i] = i + 1;
    // The four elements are copied as they stood before the move; the count becomes 8.
    XAR_APPEND(&x, 4, x);  // moves: the room is 4
    EXPECT_EQ(moves(x), -2);
    // x[5], x[6] and x[7] hold 2, 3 and 4, which land at indices 8 to 10.
    XAR_APPEND(&x, 3, x + 5);  // elements 6, 7 and the slot behind them
    ASSERT_EQ(XAR_COUNT(&x), 11);
    const int32_t expected[] = {1, 2, 3, 4, 1, 2, 3, 4, 2, 3, 4};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(x[i], expected[i]) << i;
    EXPECT_EQ(damage(x), "");
    XAR_FREE(&x);
  }
}

// Growth past the limit is only an error break: the line, then null, and
// the array goes on as it was.
TEST(XarrayOperations, GrowthPastTheLimitLeavesTheArray) {
  auto child = tevtest::run_in_child([] {
    // 2000 * 1000 bytes; 2047984 / 1000 allows at most 2047 elements.
    char* x = static_cast<char*>(XAR_ALLOC(2000, 1000, 1));  // the limit is 2047
    x[0] = 7;
    char* const before = x;
    // 2000 + 48 = 2048, one past the limit.
    if (XAR_EXTEND(&x, 48) != nullptr) std::fputs("extend gave a pointer\n", stderr);
    if (XAR_APPEND(&x, 100, nullptr) != nullptr) std::fputs("append gave a pointer\n", stderr);
    // XAR_RESIZE reports the same refusal with a nonzero result instead of null.
    if (XAR_RESIZE(&x, 2048) == 0) std::fputs("resize reported success\n", stderr);
    if (x != before || XAR_COUNT(&x) != 2000 || x[0] != 7 || moves(x) != -1 || !damage(x).empty())
      std::fputs("the array changed\n", stderr);
    // 2000 + 47 reaches exactly 2047, which is allowed.
    if (XAR_EXTEND(&x, 47) == nullptr || XAR_COUNT(&x) != 2047) std::fputs("growth to the limit failed\n", stderr);
    XAR_FREE(&x);
  });
  EXPECT_TRUE(child.exited);
  EXPECT_EQ(child.exit_code, 0);
  EXPECT_EQ(child.err, "");
  const std::string line = " XAR_PRE_RELOC:  too big array\n";
  // One line for each of the three refused growths, each with a leading space.
  EXPECT_EQ(child.out, line + line + line);
}

// Live arrays of a test, each with a model of its bytes, its room and its
// moves. check() compares everything, the memory chain included.
class Arrays {
 public:
  // The blocks on the memory chain before any tracked array, which must stay in front of them.
  Arrays() : baseline_(tevtest::chain_now()) {}

  struct Tracked {
    void* elements = nullptr;
    int32_t elem_size = 1;
    Bytes model;
    int32_t room = 0;
    int moves = -1;
    long serial = 0;  // allocation order, which is the chain order
  };

  // Notes a new allocation.
  void allocated(Tracked& t) { t.serial = ++serial_; }

  // Notes a move wherever the room grew; a move is the only way it grows.
  void after_change(Tracked& t) {
    if (t.elements == nullptr) return;
    const int32_t room = capacity(t.elements);
    // Compared before room is overwritten, so a grown room counts exactly one move.
    if (room > t.room) --t.moves;
    t.room = room;
  }

  std::string check(std::vector<Tracked*> live) const {
    // Sorted by serial, so the expected chain is the baseline followed by the live blocks in
    // allocation order. A move keeps the serial, so a moved block is expected at its old place.
    std::sort(live.begin(), live.end(), [](const Tracked* a, const Tracked* b) { return a->serial < b->serial; });
    std::vector<void*> blocks = baseline_;
    for (const Tracked* t : live) {
      // A released array has no block on the chain.
      if (t->elements == nullptr) continue;
      std::string d = damage(t->elements);
      if (!d.empty()) return d;
      if (contents(t->elements) != t->model) return "contents differ from the model";
      if (capacity(t->elements) != t->room) return "the room changed without a move";
      if (moves(t->elements) != t->moves) return "move counter " + std::to_string(moves(t->elements));
      blocks.push_back(header_of(t->elements));
    }
    // An empty result from chain_mismatch is what makes check() report no error.
    return tevtest::chain_mismatch(blocks);
  }

 private:
  std::vector<void*> baseline_;
  long serial_ = 0;
};

// Random operations on arrays of several element sizes against byte vectors,
// once with the standard heap and once with one on which every move goes
// elsewhere and leaves the old place marked.
class XarrayRandom : public ::testing::TestWithParam<bool> {};

TEST_P(XarrayRandom, MatchesAVectorModel) {
  tevtest::InjectedHeap heap;
  // The parameter turns on both the moving heap and dirty memory.
  heap.always_move = GetParam();
  heap.dirty = GetParam();
  // A fixed seed gives the same sequence on every run.
  std::mt19937 random(20240611);
  // A number from 0 to n - 1.
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  Arrays arrays;
  const int32_t elem_sizes[] = {1, 3, 8, 20};
  const int32_t exts[] = {1, 2, 7, 300};
  // Four arrays, each with its own element size and extension from the two tables.
  std::vector<Arrays::Tracked> tracked(4);
  for (size_t i = 0; i < tracked.size(); ++i) {
    tracked[i].elem_size = elem_sizes[i];
    tracked[i].elements = XAR_ALLOC(0, elem_sizes[i], exts[i]);
    tracked[i].room = capacity(tracked[i].elements);
    arrays.allocated(tracked[i]);
  }
  // Room for 64 elements of the largest size; n stays below 40.
  Bytes source(64 * 20);
  for (int step = 0; step < 3000; ++step) {
    Arrays::Tracked& t = tracked[below(4)];
    const size_t s = t.elem_size;
    const int32_t n = below(40);
    std::string error;
    if (t.elements == nullptr) {
      // A null array is empty for the readers, XAR_FREE, XAR_RESIZE to 0
      // and XAR_APPEND of 0; then it starts again.
      if (XAR_COUNT(&t.elements) != 0 || XAR_LAST(&t.elements) != nullptr || XAR_RESIZE(&t.elements, 0) != 0 ||
          XAR_APPEND(&t.elements, 0, source.data()) != nullptr)
        error = "null array is not empty";
      // XAR_FREE of a null variable must leave it null; then the slot gets a new array of n zeroed
      // elements and a fresh serial.
      XAR_FREE(&t.elements);
      t.elements = XAR_ALLOC(n, t.elem_size, exts[below(4)]);
      t.model.assign(n * s, 0);
      t.room = capacity(t.elements);
      t.moves = -1;
      arrays.allocated(t);
    } else {
      const int32_t count = static_cast<int32_t>(t.model.size() / s);
      // Read again after each call because the operation may move the array.
      auto elements = [&] { return static_cast<unsigned char*>(t.elements); };
      switch (below(7)) {
        case 0: {  // append from outside
          for (auto& b : source) b = static_cast<unsigned char>(random());
          auto* r = static_cast<unsigned char*>(XAR_APPEND(&t.elements, n, source.data()));
          t.model.insert(t.model.end(), source.begin(), source.begin() + n * s);
          unsigned char* expected = elements() + count * s;
          // An append of 0 returns the current last element, or null when the array is empty.
          if (n == 0) expected = count == 0 ? nullptr : elements() + (count - 1) * s;
          if (r != expected) error = "append returned the wrong element";
          break;
        }
        case 1: {  // append from its own elements
          // Skipped when empty, since there is no element to copy from.
          if (count == 0) break;
          const int32_t from = below(count);
          const int32_t k = below(count - from) + 1;
          // The copy is taken before the call, because the source lies inside the array that the
          // append may move.
          Bytes copy(t.model.begin() + from * s, t.model.begin() + (from + k) * s);
          XAR_APPEND(&t.elements, k, elements() + from * s);
          t.model.insert(t.model.end(), copy.begin(), copy.end());
          break;
        }
        case 2: {
          auto* r = static_cast<unsigned char*>(XAR_EXTEND(&t.elements, n));
          t.model.resize((count + n) * s, 0);
          if (r != (n == 0 ? nullptr : elements() + count * s)) error = "extend returned the wrong element";
          break;
        }
        case 3: {
          // Half the time any count up to the whole array, otherwise at most 3, so that small
          // shrinks are common.
          const int32_t k = below(2) == 0 ? below(count + 1) : below(std::min(count, 3) + 1);
          auto* last = static_cast<unsigned char*>(XAR_SHRINK(&t.elements, k));
          t.model.resize((count - k) * s);
          // The result is the new last element, or null when the shrink empties the array.
          if (last != (count == k ? nullptr : elements() + (count - k - 1) * s))
            error = "shrink returned the wrong element";
          break;
        }
        case 4: {
          // Up to 299 elements; growth adds zeroed elements, which the model mirrors.
          const int32_t m = below(300);
          if (XAR_RESIZE(&t.elements, m) != 0) error = "resize failed";
          t.model.resize(m * s, 0);
          break;
        }
        case 5:
          // Leaves the slot null, so its next turn takes the null branch above.
          XAR_FREE(&t.elements);
          if (t.elements != nullptr) error = "free left the variable";
          t.model.clear();
          break;
        default: {  // the readers
          int32_t size = 0, c = 0;
          XAR_PARAMS(&t.elements, &size, nullptr, &c, nullptr);
          if (size != t.elem_size || c != count || XAR_COUNT(&t.elements) != count) error = "params differ";
          if (XAR_LAST(&t.elements) != (count == 0 ? nullptr : elements() + (count - 1) * s)) error = "wrong last";
          break;
        }
      }
    }
    // Runs on every step, so any growth of the room is counted as a move before check().
    arrays.after_change(t);
    std::vector<Arrays::Tracked*> live;
    for (auto& a : tracked) live.push_back(&a);
    if (error.empty()) error = arrays.check(live);
    ASSERT_EQ(error, "") << "step " << step << ", element size " << s;
    // Keep the arrays bounded.
    if (XAR_COUNT(&t.elements) > 1500) {
      // 1500 elements of at most 20 bytes stay far below the size limit.
      XAR_RESIZE(&t.elements, 100);
      t.model.resize(100 * s);
    }
  }
  for (auto& t : tracked) XAR_FREE(&t.elements);
}

// The test names tell which heap each run used.
INSTANTIATE_TEST_SUITE_P(Heaps, XarrayRandom, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "MovingHeap" : "StandardHeap"; });

// A sequence of array operations in which any heap request may fail.
class ArraySequence {
 public:
  // The kind of step running when a heap request is made: allocation, growth, or anything else.
  enum Kind { kAlloc, kGrow, kOther };
  explicit ArraySequence(tevtest::InjectedHeap& heap) : heap_(heap) {}

  // The order is fixed, so a clean run and a failing run make the same requests up to the failure.
  void run() {
    alloc(x_, 0, 1, 300);
    append(x_, 10);
    append(x_, 300);
    append(x_, 400);
    alloc(y_, 3, 4, 1);
    for (int i = 0; i < 9; ++i) append(y_, 1);
    resize(y_, 100);
    alloc(z_, 50, 12, 4);
    append_own(z_);
    append_own(z_);
    shrink(x_, 100);
    append(x_, 1000);
    release(y_);
    append(z_, 30);
    release(x_);
    release(z_);
  }
  const std::string& problems() const { return problems_; }
  // Read from the heap's request hook to tag each request.
  Kind kind() const { return kind_; }

 private:
  using Tracked = Arrays::Tracked;

  // Problems accumulate with their step number instead of stopping the run, so the child prints
  // all of them.
  void problem(const std::string& what) { problems_ += "step " + std::to_string(step_) + ": " + what + "\n"; }
  void verify() {
    std::vector<Tracked*> live = {&x_, &y_, &z_};
    std::string p = arrays_.check(live);
    if (!p.empty()) problem(p);
  }
  // Runs one operation; failed tells whether one of its heap requests failed.
  void step(Kind kind, const std::function<void()>& op) {
    // kind_ is set only while op runs, so requests made during verify() are tagged kOther.
    ++step_;
    kind_ = kind;
    op();
    kind_ = kOther;
    verify();
  }
  void alloc(Tracked& t, int32_t count, int32_t elem_size, int32_t ext) {
    step(kAlloc, [&] {
      const long failures = heap_.failures();
      void* elements = XAR_ALLOC(count, elem_size, ext);
      // A change in the heap's failure count means this step's request was the one that failed;
      // the array must then not exist.
      if (heap_.failures() != failures) {
        if (elements != nullptr) problem("a failed allocation returned an array");
        return;
      }
      if (elements == nullptr) return problem("the allocation failed");
      // The serial stays 0 here and is set by allocated() next.
      t = Tracked{elements, elem_size, Bytes(static_cast<size_t>(count) * elem_size, 0), capacity(elements), -1};
      arrays_.allocated(t);
    });
  }
  // The expected bytes arrive as a copy, because for append_own the source is the array itself.
  void grow(Tracked& t, int32_t n, const void* source, Bytes added) {
    void* const before = t.elements;
    step(kGrow, [&] {
      const long failures = heap_.failures();
      void* r = XAR_APPEND(&t.elements, n, source);
      if (heap_.failures() != failures) {
        if (r != nullptr) problem("a failed append returned an element");
        // A failed append must leave the variable where it was.
        if (t.elements != before) problem("a failed append changed the variable");
        return;
      }
      if (r == nullptr) return problem("the append failed");
      t.model.insert(t.model.end(), added.begin(), added.end());
      arrays_.after_change(t);
    });
  }
  void append(Tracked& t, int32_t n) {
    // Skipped when the array's own allocation failed earlier.
    if (t.elements == nullptr) return;  // its allocation failed
    Bytes added(static_cast<size_t>(n) * t.elem_size);
    // A byte pattern that differs from step to step.
    for (size_t i = 0; i < added.size(); ++i) added[i] = static_cast<unsigned char>(step_ * 31 + i);
    grow(t, n, added.data(), added);
  }
  void append_own(Tracked& t) {
    if (t.elements == nullptr) return;
    // Appends all current elements from the array itself, doubling it.
    grow(t, XAR_COUNT(&t.elements), t.elements, t.model);
  }
  void resize(Tracked& t, int32_t m) {
    if (t.elements == nullptr) return;
    void* const before = t.elements;
    // y_ holds 12 elements here, so resizing to 100 grows it and is tagged kGrow.
    step(kGrow, [&] {
      const long failures = heap_.failures();
      const int result = XAR_RESIZE(&t.elements, m);
      if (heap_.failures() != failures) {
        if (result == 0) problem("a failed resize reported success");
        if (t.elements != before) problem("a failed resize changed the variable");
        return;
      }
      if (result != 0) return problem("the resize failed");
      t.model.resize(static_cast<size_t>(m) * t.elem_size, 0);
      arrays_.after_change(t);
    });
  }
  void shrink(Tracked& t, int32_t n) {
    if (t.elements == nullptr) return;
    step(kOther, [&] {
      // Tagged kOther; the failure test below requires that no heap request comes from such steps.
      XAR_SHRINK(&t.elements, n);
      t.model.resize(t.model.size() - static_cast<size_t>(n) * t.elem_size);
    });
  }
  void release(Tracked& t) {
    if (t.elements == nullptr) return;
    step(kOther, [&] {
      XAR_FREE(&t.elements);
      t.model.clear();
    });
  }

  tevtest::InjectedHeap& heap_;
  Arrays arrays_;
  Tracked x_, y_, z_;
  std::string problems_;
  int step_ = 0;
  Kind kind_ = kOther;
};

TEST(XarrayOutOfMemory, EveryHeapRequestOfASequenceMayFail) {
  // First a run without failures: how many requests, and which kind of
  // operation makes each.
  std::vector<ArraySequence::Kind> kinds;
  {
    tevtest::InjectedHeap heap;
    ArraySequence sequence(heap);
    // Records the kind of step for every heap request of the clean run.
    heap.on_request = [&](long) { kinds.push_back(sequence.kind()); };
    sequence.run();
    ASSERT_EQ(sequence.problems(), "");
  }
  ASSERT_GT(kinds.size(), 8u);
  for (bool move : {false, true}) {
    // n one past the last request fails a request that never comes, so that run must print
    // nothing.
    for (size_t n = 1; n <= kinds.size() + 1; ++n) {
      SCOPED_TRACE(testing::Message() << "request " << n << (move ? ", moving heap" : ""));
      auto child = tevtest::run_in_child([&] {
        tevtest::InjectedHeap heap;
        heap.always_move = move;
        heap.dirty = move;
        // Only the n-th heap request fails; the run goes on, so the child must exit with 0 and no
        // problems.
        heap.fail_at(static_cast<long>(n));
        ArraySequence sequence(heap);
        sequence.run();
        std::fputs(sequence.problems().c_str(), stderr);
      });
      EXPECT_TRUE(child.exited);
      EXPECT_EQ(child.exit_code, 0);
      EXPECT_EQ(child.err, "");
      std::string expected;
      if (n <= kinds.size()) {
        // Every request of the clean run must come from an allocation or a growth step.
        ASSERT_NE(kinds[n - 1], ArraySequence::kOther);
        // The recovery line, then the operation's line; the XAR_EXTEND line starts with a space,
        // the XAR_ALLOC line does not.
        expected = std::string(kOutOfMemoryLine) +
                   (kinds[n - 1] == ArraySequence::kAlloc ? "XAR_ALLOC:  out of memory\n" : " XAR_EXTEND:  out of memory\n");
      }
      EXPECT_EQ(child.out, expected);
    }
  }
}

}  // namespace
