// Expandable arrays: fixed-size elements in one block of the memory
// manager, marked at both ends, grown in steps that widen with every move.
#include <cstdlib>
#include <cstring>

// The functions themselves, not the inline paths of the public header.
#define TEV_XARRAY_OUT_OF_LINE
#include "memory/memory_internal.h"
#include "tev/tev_diag.h"
#include "tev/tev_memory.h"
#include "tev/tev_xarray.h"
#include "xarray/xarray_layout.h"

using namespace tev::xar;

namespace {

constexpr const char* kInvalidArray = "invalid array";
constexpr const char* kInvalidRequest = "invalid request";
constexpr const char* kTooBig = "too big array";
constexpr const char* kOutOfMemory = "out of memory";

// DEBUG_XAR: read at the first allocation of the process, then kept.
int g_debug_xar = -1;

bool debug_xar() {
  if (g_debug_xar < 0) g_debug_xar = std::getenv("DEBUG_XAR") != nullptr ? 1 : 0;
  return g_debug_xar == 1;
}

// The array variable is the caller's pointer of any element type; it is
// read and written as plain bytes.
void* load(void* array) {
  void* elements;
  std::memcpy(&elements, array, sizeof elements);
  return elements;
}
void store(void* array, void* elements) { std::memcpy(array, &elements, sizeof elements); }

// Whether count elements fit in the room, without the division.
bool fits(const Header* header, int64_t count) {
  return count * header->elem_size <= static_cast<int64_t>(8u * units(header) - 16u);
}

void write_header(Header* header, uint32_t units, int32_t ext, int32_t elem_size) {
  header->units_and_ext = (units & kUnitMask) | (static_cast<uint32_t>(ext) << kUnitBits);
  header->elem_size = static_cast<uint16_t>(elem_size);
  header->head_mark = kHeadMark;
}

// The mark check. Besides the two marks, the header must describe exactly
// the block the memory manager holds for it and a count within the room,
// so that a damaged header stops here instead of sending the trailer read
// or a later write outside the block.
Header* checked(void* array, const char* location) {
  if (array == nullptr) report_fatal(location, kInvalidArray);
  void* elements = load(array);
  if (elements == nullptr) report_fatal(location, kInvalidArray);
  Header* header = header_of(elements);
  if (header->head_mark != kHeadMark || units(header) < 2 || header->elem_size == 0 ||
      tev::mem::area_of(header)->user_bytes != static_cast<int32_t>(8u * units(header)))
    report_fatal(location, kInvalidArray);
  const Trailer* trailer = trailer_of(header);
  if (trailer->tail_mark != kTailMark || trailer->count < 0 || !fits(header, trailer->count))
    report_fatal(location, kInvalidArray);
  return header;
}

// 1, 1.3, 1.6, 2 for the first four allocations, then 2 * 1.15 per move.
// Stops growing once a step would pass the limit anyway.
double growth_factor(int k, int32_t ext, int32_t limit) {
  switch (k) {
    case 2:
      return 1.3;
    case 3:
      return 1.6;
    case 4:
      return 2.0;
    default:
      break;
  }
  if (k < 2) return 1.0;
  double factor = 2.0;
  for (int i = 4; i < k && ext * factor <= limit; ++i) factor *= 1.15;
  return factor;
}

// Moves the array into a block for XAR_PRE_RELOC's capacity. On failure
// the array, its marks and its count stay exactly as they were.
Header* grow(void* array, Header* header, int32_t n) {
  const int32_t capacity = XAR_PRE_RELOC(header, n);
  if (capacity <= 0) return nullptr;
  const int32_t ext = ext_size(header);
  const int32_t elem_size = header->elem_size;
  const uint32_t new_units = (static_cast<uint32_t>(capacity) * static_cast<uint32_t>(elem_size) - 1u) / 8u + 3u;

  // The old trailer lies inside the new room: it must read as zero there.
  Trailer* trailer = trailer_of(header);
  const Trailer saved = *trailer;
  *trailer = Trailer{0, 0, 0};
  void* block = relocmem(header, static_cast<int32_t>(8u * new_units), 1);
  if (block == nullptr) {
    *trailer = saved;
    report_memory_error(" XAR_EXTEND", kOutOfMemory);
    return nullptr;
  }
  header = static_cast<Header*>(block);
  write_header(header, new_units, ext, elem_size);
  trailer = trailer_of(header);
  trailer->tail_mark = kTailMark;
  trailer->moves = static_cast<int16_t>(saved.moves > INT16_MIN ? saved.moves - 1 : saved.moves);
  trailer->count = saved.count;
  store(array, elements_of(header));
  return header;
}

}  // namespace

extern "C" void* XAR_ALLOC(int32_t count, int32_t elem_size, int32_t ext_size) {
  if (count == 0 && ext_size == 0) return nullptr;
  // An element size above 65535 does not fit the header's 16 bits.
  if (count < 0 || elem_size <= 0 || elem_size > kMaxElemSize || ext_size <= 0)
    report_fatal("XAR_ALLOC", kInvalidRequest);
  if (count == 0 && ext_size == 1 && elem_size < 128) ext_size = 2;
  int32_t reserve = count;
  if (!debug_xar() && count == 0) reserve = 1;
  if (count > max_count(elem_size)) report_fatal("XAR_ALLOC", kTooBig);

  const uint32_t units = (static_cast<uint32_t>(reserve) * static_cast<uint32_t>(elem_size) + 7u) / 8u + 2u;
  void* block = getmem_xar(static_cast<int32_t>(8u * units), 1);
  if (block == nullptr) {
    report_memory_error("XAR_ALLOC", kOutOfMemory);
    return nullptr;
  }
  auto* header = static_cast<Header*>(block);
  write_header(header, units, ext_size < kMaxExt ? ext_size : kMaxExt, elem_size);
  Trailer* trailer = trailer_of(header);
  trailer->tail_mark = kTailMark;
  trailer->moves = -1;
  trailer->count = count;
  return elements_of(header);
}

extern "C" int32_t XAR_PRE_RELOC(void* block, int32_t n) {
  auto* header = static_cast<Header*>(block);
  const Trailer* trailer = trailer_of(header);
  const int32_t elem_size = header->elem_size;
  const int32_t limit = max_count(elem_size);
  if (static_cast<int64_t>(trailer->count) + n > limit) {
    report_memory_error(" XAR_PRE_RELOC", kTooBig);
    return 0;
  }
  const int k = -trailer->moves;
  const int32_t ext = ext_size(header);
  const double step_size = ext * growth_factor(k, ext, limit) + 0.1;
  int32_t e = step_size >= limit ? limit : static_cast<int32_t>(step_size);
  if (e < 1) e = 1;
  const int32_t step = ((n - 1) / e + 1) * e;
  const int64_t capacity = static_cast<int64_t>(room(header)) + step;
  return capacity < limit ? static_cast<int32_t>(capacity) : limit;
}

namespace {

// XAR_EXTEND after the mark check.
char* extend_checked(void* array, Header* header, int32_t n) {
  if (n < 0) report_fatal("XAR_EXTEND", kInvalidRequest);
  if (n == 0) return nullptr;
  const int32_t count = trailer_of(header)->count;
  if (!fits(header, static_cast<int64_t>(count) + n)) {
    header = grow(array, header, n);
    if (header == nullptr) return nullptr;
  }
  trailer_of(header)->count = count + n;
  return elements_of(header) + static_cast<size_t>(count) * header->elem_size;
}

}  // namespace

extern "C" void* XAR_EXTEND(void* array, int32_t n) { return extend_checked(array, checked(array, "XAR_EXTEND"), n); }

extern "C" void* XAR_APPEND(void* array, int32_t n, const void* source) {
  if (n == 0) return XAR_LAST(array);
  Header* header = checked(array, "XAR_EXTEND");
  // A source inside the array's own room is read where it stands after a
  // move, so it gives the elements as they stood before the call.
  char* const old_elements = elements_of(header);
  const char* const room_end = old_elements + 8u * units(header) - 16u;
  const char* from = static_cast<const char*>(source);
  const bool inside = from != nullptr && from >= old_elements && from < room_end;
  const size_t offset = inside ? static_cast<size_t>(from - old_elements) : 0;

  const size_t elem_size = header->elem_size;
  char* result = extend_checked(array, header, n);
  if (result == nullptr || source == nullptr) return result;
  if (inside) from = static_cast<const char*>(load(array)) + offset;
  const size_t bytes = static_cast<size_t>(n) * elem_size;
  if (bytes == 1)
    *result = *from;  // the common case of text buffers, without a library call
  else
    std::memmove(result, from, bytes);
  return result;
}

extern "C" void* XAR_SHRINK(void* array, int32_t n) {
  Header* header = checked(array, "XAR_SHRINK");
  Trailer* trailer = trailer_of(header);
  if (n < 0 || n > trailer->count) report_fatal("XAR_SHRINK", kInvalidRequest);
  const int32_t count = trailer->count - n;
  trailer->count = count;
  char* elements = elements_of(header);
  const size_t size = header->elem_size;
  if (n > 0) std::memset(elements + static_cast<size_t>(count) * size, 0, static_cast<size_t>(n) * size);
  return count == 0 ? nullptr : elements + static_cast<size_t>(count - 1) * size;
}

extern "C" int XAR_RESIZE(void* array, int32_t count) {
  if (array != nullptr && load(array) == nullptr && count == 0) return 0;
  Header* header = checked(array, "XAR_RESIZE");
  const int32_t current = trailer_of(header)->count;
  if (current > count) {
    // A negative count asks for more than there is: an invalid request.
    const int64_t by = static_cast<int64_t>(current) - count;
    XAR_SHRINK(array, by > INT32_MAX ? INT32_MAX : static_cast<int32_t>(by));
  } else if (current < count) {
    if (XAR_EXTEND(array, count - current) == nullptr) return -1;
  }
  return 0;
}

extern "C" void* XAR_LAST(void* array) {
  if (array != nullptr && load(array) == nullptr) return nullptr;
  Header* header = checked(array, "XAR_LAST");
  const int32_t count = trailer_of(header)->count;
  return count == 0 ? nullptr : elements_of(header) + static_cast<size_t>(count - 1) * header->elem_size;
}

extern "C" int32_t XAR_COUNT(void* array) {
  if (array != nullptr && load(array) == nullptr) return 0;
  return trailer_of(checked(array, "XAR_COUNT"))->count;
}

extern "C" void XAR_PARAMS(void* array, int32_t* elem_size, int32_t* ext, int32_t* count, int32_t* max) {
  Header* header = checked(array, "XAR_PARAMS");
  if (elem_size != nullptr) *elem_size = header->elem_size;
  if (ext != nullptr) *ext = ext_size(header);
  if (count != nullptr) *count = trailer_of(header)->count;
  if (max != nullptr) *max = max_count(header->elem_size);
}

extern "C" void XAR_FREE(void* array) {
  if (array != nullptr && load(array) == nullptr) return;
  Header* header = checked(array, "XAR_FREE");
  rlsmem(header);
  store(array, nullptr);
}
