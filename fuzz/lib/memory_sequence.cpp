// Sequences of memory manager and expandable array operations against a
// model, with a walk of the chain after each one. The input is a list of
// operations: allocate, relocate and release blocks; allocate, extend,
// append (from outside or from the array itself), shrink, resize, read and
// free arrays; and now and then make one of the next heap requests fail.
//
// After every operation the chain holds exactly the live blocks and array
// storage, in the order they were first allocated, with sound links both
// ways; every block holds what was written into it; every array has the
// model's count and elements, zeros in the rest of its room, and its
// parameters. An operation whose heap request failed returns null (-1 for
// XAR_RESIZE) and changes nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/lib/fuzz_util.h"
#include "memory/injected_heap.h"
#include "memory/memory_internal.h"
#include "tev/tev_memory.h"
#include "tev/tev_xarray.h"
#include "xarray/xarray_layout.h"

namespace {

// Reads the input a byte at a time and gives zeros once it is used up, so every operation still
// runs to its end on a short input.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  // Takes one byte for n up to 256, two up to 65536 and three above that; below(300) reads b0 and
  // b1 and gives (b0 << 8 | b1) % 300. With n of 0 it still uses a byte and gives 0.
  uint32_t below(uint32_t n) {  // 0 .. n-1, from as many bytes as it takes
    uint32_t v = byte();
    if (n > 256) v = v << 8 | byte();
    if (n > 65536) v = v << 8 | byte();
    return n == 0 ? 0 : v % n;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// The model of one memory manager block: every one of its size bytes holds fill, xar is the flag
// it was last allocated or relocated with, and order fixes its place in the chain.
struct Block {
  unsigned char* p;
  int32_t size;
  int xar;
  unsigned char fill;
  long order;  // when it was first allocated: its place in the chain
};

// The model of one expandable array. elements is the variable the XAR macros take by address and
// may move. The count is never stored: it is bytes.size() / elem_size. ext is the extension the
// header is expected to report, not the one asked for.
struct Array {
  char* elements;  // the array variable
  int32_t elem_size;
  int32_t ext;
  std::vector<unsigned char> bytes;  // count * elem_size
  long order;
};

// At most this many blocks, and separately this many arrays, are live; allocate and alloc_array do
// nothing beyond it.
constexpr size_t kMaxLive = 12;

// Runs one operation per step, chosen by a byte, then checks the whole chain against the model.
// order_ counts allocations of blocks and arrays alike, so both kinds sort into one chain order.
class Sequence {
 public:
  explicit Sequence(tevtest::InjectedHeap& heap) : heap_(heap) {}
  // Releases every block and array still live when the input ends.
  ~Sequence() {
    for (Block& b : blocks_) rlsmem(b.p);
    for (Array& a : arrays_) XAR_FREE(&a.elements);
  }

  // The failure count is taken before the operation, so an operation can tell afterwards whether
  // one of its heap requests was refused. Allocate and append each get two of the twelve choices.
  void step(Input& in) {
    const long failures = heap_.failures();
    switch (in.byte() % 12) {
      case 0:
      case 1:
        allocate(in, failures);
        break;
      case 2:
        relocate(in, failures);
        break;
      case 3:
        release(in);
        break;
      case 4:
        alloc_array(in, failures);
        break;
      case 5:
      case 6:
        append(in, failures);
        break;
      case 7:
        shrink(in);
        break;
      case 8:
        resize(in, failures);
        break;
      case 9:
        free_array(in);
        break;
      case 10:
        // Arms a failure with an argument of 1, 2 or 3; nothing else changes in this step.
        heap_.fail_at(1 + in.below(3));
        break;
      default:
        read_array(in);
        break;
    }
    verify();
  }

 private:
  // True when the heap refused a request after the count was taken.
  bool failed_since(long failures) const { return heap_.failures() != failures; }

  // Every size is at least 1; the last case reaches 70000, for which below reads three bytes.
  int32_t any_size(Input& in) {
    switch (in.byte() % 4) {
      case 0:
        return 1 + static_cast<int32_t>(in.below(64));
      case 1:
        return 3970 + static_cast<int32_t>(in.below(40));  // around the whole-fill limit
      case 2:
        return 1 + static_cast<int32_t>(in.below(5000));
      default:
        return 1 + static_cast<int32_t>(in.below(70000));
    }
  }

  // A refused request must give null and leaves the model unchanged. A new block must be zero; it
  // is then filled with a byte of 1 to 255, never 0, so lost contents cannot pass as zeros.
  void allocate(Input& in, long failures) {
    if (blocks_.size() >= kMaxLive) return;
    const int32_t size = any_size(in);
    const int xar = in.byte() & 1;
    auto* p = static_cast<unsigned char*>(xar ? getmem_xar(size, 1) : getmem(size));
    if (failed_since(failures)) {
      tevfuzz::check(p == nullptr, "a failed allocation gave a block");
      return;
    }
    tevfuzz::check(p != nullptr, "an allocation failed");
    tevfuzz::check(std::all_of(p, p + size, [](unsigned char c) { return c == 0; }),
                   "a new block is not zero");
    const auto fill = static_cast<unsigned char>(1 + in.below(255));
    std::memset(p, fill, static_cast<size_t>(size));
    blocks_.push_back({p, size, xar, fill, ++order_});
  }

  // The block keeps its order: relocation does not move it in the chain. Only a grown part is
  // checked for zero and then given the block's fill, keeping every byte of it equal; a shrunk
  // block keeps its first size bytes.
  void relocate(Input& in, long failures) {
    if (blocks_.empty()) return;
    Block& b = blocks_[in.below(static_cast<uint32_t>(blocks_.size()))];
    const int32_t size = any_size(in);
    const int xar = in.byte() & 1;
    auto* p = static_cast<unsigned char*>(relocmem(b.p, size, xar));
    if (failed_since(failures)) {
      tevfuzz::check(p == nullptr, "a failed relocation gave a block");
      return;
    }
    tevfuzz::check(p != nullptr, "a relocation failed");
    if (size > b.size) {
      tevfuzz::check(std::all_of(p + b.size, p + size, [](unsigned char c) { return c == 0; }),
                     "the grown part is not zero");
      std::memset(p + b.size, b.fill, static_cast<size_t>(size - b.size));
    }
    b.p = p;
    b.size = size;
    b.xar = xar;
  }

  // rlsmem must return 0 before the model drops the block.
  void release(Input& in) {
    if (blocks_.empty()) return;
    const size_t i = in.below(static_cast<uint32_t>(blocks_.size()));
    tevfuzz::check(rlsmem(blocks_[i].p) == 0, "rlsmem did not give 0");
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(i));
  }

  // The count is below min(200, max_count + 1), so it never passes the array's limit. Stored
  // extension, worked: count 0, ext 1, elem_size 10 gives 2; ext 9000 gives 8191.
  void alloc_array(Input& in, long failures) {
    if (arrays_.size() >= kMaxLive) return;
    const int32_t elem_size =
        in.byte() & 1 ? 1 + static_cast<int32_t>(in.below(8)) : 1 + static_cast<int32_t>(in.below(3000));
    const int32_t count =
        static_cast<int32_t>(in.below(std::min<uint32_t>(200, tev::xar::max_count(elem_size) + 1)));
    const int32_t ext = 1 + static_cast<int32_t>(in.below(in.byte() & 1 ? 4 : 9000));
    auto* elements = static_cast<char*>(XAR_ALLOC(count, elem_size, ext));
    if (failed_since(failures)) {
      tevfuzz::check(elements == nullptr, "a failed XAR_ALLOC gave an array");
      return;
    }
    tevfuzz::check(elements != nullptr, "XAR_ALLOC failed");
    // An empty array of small elements grows by at least 2; the header
    // holds at most 8191.
    const int32_t stored_ext = count == 0 && ext == 1 && elem_size < 128 ? 2 : std::min(ext, 8191);
    arrays_.push_back({elements, elem_size, stored_ext, {}, ++order_});
    arrays_.back().bytes.assign(static_cast<size_t>(count) * static_cast<size_t>(elem_size), 0);
  }

  // Gives null when no array is live; the pointer holds until arrays_ changes, which no operation
  // does before it is done with it.
  Array* any_array(Input& in) {
    return arrays_.empty() ? nullptr : &arrays_[in.below(static_cast<uint32_t>(arrays_.size()))];
  }

  // count_of comes from the model, room_of from the live array's header, so a check of one against
  // the other tests the library.
  static int32_t count_of(const Array& a) { return static_cast<int32_t>(a.bytes.size() / a.elem_size); }
  static int32_t room_of(const Array& a) { return tev::xar::room(tev::xar::header_of(a.elements)); }

  // XAR_EXTEND, or XAR_APPEND from a source outside or inside the array.
  void append(Input& in, long failures) {
    Array* a = any_array(in);
    if (a == nullptr) return;
    const int32_t count = count_of(*a);
    const int32_t limit = tev::xar::max_count(a->elem_size);
    // Mostly small steps; now and then one past the limit.
    int32_t n =
        static_cast<int32_t>(in.byte() & 0x80 ? in.below(static_cast<uint32_t>(limit) + 50) : in.below(300));
    // Growths of more than four million bytes become growths of 0, which keeps the source vector
    // small.
    const size_t bytes = static_cast<size_t>(n) * static_cast<size_t>(a->elem_size);
    if (bytes > 4'000'000) n = 0;
    const int how = in.byte() % 3;
    std::vector<unsigned char> source(static_cast<size_t>(n) * static_cast<size_t>(a->elem_size));
    // The pattern i * 7 + 1 makes neighbouring bytes differ, so a misplaced copy shows.
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>(i * 7 + 1);
    const void* from = nullptr;
    if (how == 1) from = source.data();
    // A source inside the array is used only when n <= count, with k chosen so that k + n <=
    // count. Its bytes are copied into source before the call, because growth may move the array.
    // When n > count, from stays null and the model expects zeros.
    if (how == 2 && n <= count) {  // from its own elements
      const int32_t k = static_cast<int32_t>(in.below(static_cast<uint32_t>(count - n + 1)));
      from = a->elements + static_cast<size_t>(k) * a->elem_size;
      std::copy(a->bytes.begin() + static_cast<std::ptrdiff_t>(k) * a->elem_size,
                a->bytes.begin() + static_cast<std::ptrdiff_t>(k + n) * a->elem_size, source.begin());
    }
    // Growth within the room takes no heap request, so it must succeed even with a failure armed:
    // count 5, room 8, n 3 fits.
    const bool fits = static_cast<int64_t>(count) + n <= room_of(*a);
    const bool within = static_cast<int64_t>(count) + n <= limit;
    void* r = how == 0 ? XAR_EXTEND(&a->elements, n) : XAR_APPEND(&a->elements, n, from);
    // A growth by 0 gives null from XAR_EXTEND and the last element from XAR_APPEND, and changes
    // nothing.
    if (n == 0) {
      if (how == 0)
        tevfuzz::check(r == nullptr, "XAR_EXTEND by 0 gave an element");
      else
        tevfuzz::check(r == XAR_LAST(&a->elements), "XAR_APPEND of 0 is not XAR_LAST");
      return;
    }
    // Null is expected only when the growth does not fit and either passes the limit or had a
    // request refused.
    if (!fits && (!within || failed_since(failures))) {
      tevfuzz::check(r == nullptr, "a failed growth gave an element");
      return;
    }
    // The result must be the first new element, at the old count; the model then adds the source
    // bytes, or zeros when there is no source.
    tevfuzz::check(r == a->elements + static_cast<size_t>(count) * a->elem_size, "not the first new element");
    if (from != nullptr)
      a->bytes.insert(a->bytes.end(), source.begin(), source.end());
    else
      a->bytes.resize(a->bytes.size() + source.size(), 0);
  }

  // n is 0 to count. With count 5 and n 2 the result must be element 2, the new last one; emptying
  // the array gives null.
  void shrink(Input& in) {
    Array* a = any_array(in);
    if (a == nullptr) return;
    const int32_t count = count_of(*a);
    const int32_t n = static_cast<int32_t>(in.below(static_cast<uint32_t>(count) + 1));
    void* last = XAR_SHRINK(&a->elements, n);
    a->bytes.resize(static_cast<size_t>(count - n) * a->elem_size);
    tevfuzz::check(
        last == (count == n ? nullptr : a->elements + static_cast<size_t>(count - n - 1) * a->elem_size),
        "XAR_SHRINK gave another element");
  }

  // m is 0 to 599. Only a growth past the room with a refused request may return -1; every other
  // call must return 0, and new elements are zero.
  void resize(Input& in, long failures) {
    Array* a = any_array(in);
    if (a == nullptr) return;
    const int32_t count = count_of(*a);
    const int32_t m = static_cast<int32_t>(in.below(600));
    const bool fits = m <= room_of(*a);
    const int r = XAR_RESIZE(&a->elements, m);
    if (m > count && !fits && failed_since(failures)) {
      tevfuzz::check(r == -1, "a failed XAR_RESIZE gave 0");
      return;
    }
    tevfuzz::check(r == 0, "XAR_RESIZE failed");
    a->bytes.resize(static_cast<size_t>(m) * a->elem_size, 0);
  }

  // XAR_FREE must also set the array variable to null.
  void free_array(Input& in) {
    if (arrays_.empty()) return;
    const size_t i = in.below(static_cast<uint32_t>(arrays_.size()));
    XAR_FREE(&arrays_[i].elements);
    tevfuzz::check(arrays_[i].elements == nullptr, "XAR_FREE left the array variable");
    arrays_.erase(arrays_.begin() + static_cast<std::ptrdiff_t>(i));
  }

  // XAR_PARAMS must report the model's element size, stored extension and count, and the maximum
  // count for that element size.
  void read_array(Input& in) {
    Array* a = any_array(in);
    if (a == nullptr) return;
    const int32_t count = count_of(*a);
    int32_t elem_size = 0, ext = 0, n = 0, max = 0;
    XAR_PARAMS(&a->elements, &elem_size, &ext, &n, &max);
    tevfuzz::check(
        elem_size == a->elem_size && ext == a->ext && n == count && max == tev::xar::max_count(a->elem_size),
        "XAR_PARAMS");
    tevfuzz::check(XAR_LAST(&a->elements) ==
                       (count == 0 ? nullptr : a->elements + static_cast<size_t>(count - 1) * a->elem_size),
                   "XAR_LAST");
  }

  // The expected chain is every live block pointer and every array header, sorted by first
  // allocation. Then each block keeps its fill and has the xarray flag in bit 31 of its tail
  // flags, and each array keeps its count and elements and has only zeros in the rest of its room.
  void verify() {
    struct Live {
      long order;
      void* block;
    };
    std::vector<Live> live;
    for (const Block& b : blocks_) live.push_back({b.order, b.p});
    for (const Array& a : arrays_) live.push_back({a.order, tev::xar::header_of(a.elements)});
    std::sort(live.begin(), live.end(), [](const Live& x, const Live& y) { return x.order < y.order; });
    std::vector<void*> expected;
    for (const Live& l : live) expected.push_back(l.block);
    const std::string problem = tevtest::chain_mismatch(expected);
    if (!problem.empty()) std::fprintf(stderr, "chain: %s\n", problem.c_str());
    tevfuzz::check(problem.empty(), "the chain is not the live blocks");

    for (const Block& b : blocks_) {
      tevfuzz::check(std::all_of(b.p, b.p + b.size, [&](unsigned char c) { return c == b.fill; }),
                     "a block lost its contents");
      tevfuzz::check((tev::mem::tail_of(tev::mem::area_of(b.p))->flags >> 31) == static_cast<uint32_t>(b.xar),
                     "a block has the wrong xarray flag");
    }
    for (const Array& a : arrays_) {
      tevfuzz::check(XAR_COUNT(const_cast<char**>(&a.elements)) == count_of(a), "XAR_COUNT");
      tevfuzz::check(std::equal(a.bytes.begin(), a.bytes.end(), reinterpret_cast<unsigned char*>(a.elements)),
                     "an array lost its elements");
      const auto* rest = reinterpret_cast<unsigned char*>(a.elements) + a.bytes.size();
      const size_t room_bytes = static_cast<size_t>(room_of(a)) * a.elem_size;
      tevfuzz::check(
          std::all_of(rest, rest + (room_bytes - a.bytes.size()), [](unsigned char c) { return c == 0; }),
          "the room past the count is not zero");
    }
  }

  // The same heap that LLVMFuzzerTestOneInput configures and that outlives this object.
  tevtest::InjectedHeap& heap_;
  std::vector<Block> blocks_;
  std::vector<Array> arrays_;
  long order_ = 0;
};

}  // namespace

// Runs once, before any input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Out of memory and growth past the limit are reported on standard
  // output.
  std::freopen("/dev/null", "w", stdout);
  return 0;
}

// The first byte sets the heap's dirty and always_move modes; at most 200 operations follow. heap
// is declared before sequence, so the destructor of sequence releases everything while heap still
// exists.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  tevtest::InjectedHeap heap;
  const uint8_t how = in.byte();
  heap.dirty = how & 1;
  heap.always_move = how & 2;
  Sequence sequence(heap);
  for (int steps = 0; !in.empty() && steps < 200; ++steps) sequence.step(in);
  return 0;
}
