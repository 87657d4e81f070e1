// The storage block of an xarray, byte for byte: an 8-byte header, the
// elements (the array variable points at the first), an 8-byte trailer at
// the end of the block. For the implementation and for tests; not installed.
#ifndef TEV_XARRAY_LAYOUT_H
#define TEV_XARRAY_LAYOUT_H

#include <cstdint>

namespace tev::xar {

struct Header {
  uint32_t units_and_ext;  // bits 0-18: block size U in 8-byte units; bits 19-31: extension size
  uint16_t elem_size;      // S, 1 to 65535
  uint16_t head_mark;      // kHeadMark, the bytes 'X' 'H'
};
struct Trailer {
  uint16_t tail_mark;      // kTailMark, the bytes 'X' 'T'
  int16_t moves;           // minus the number of allocations of the block
  int32_t count;           // elements in use
};
static_assert(sizeof(Header) == 8 && sizeof(Trailer) == 8, "8-byte header and trailer");

constexpr uint16_t kHeadMark = 0x4858;
constexpr uint16_t kTailMark = 0x5458;
constexpr uint32_t kUnitBits = 19;
constexpr uint32_t kUnitMask = (1u << kUnitBits) - 1u;
constexpr int32_t kMaxExt = 8191;
constexpr int32_t kMaxElemSize = 65535;
constexpr int32_t kMaxBytes = 2047984;  // of elements in one array

inline Header* header_of(void* elements) { return reinterpret_cast<Header*>(static_cast<char*>(elements) - sizeof(Header)); }
inline char* elements_of(Header* header) { return reinterpret_cast<char*>(header) + sizeof(Header); }
inline uint32_t units(const Header* header) { return header->units_and_ext & kUnitMask; }
inline int32_t ext_size(const Header* header) { return static_cast<int32_t>(header->units_and_ext >> kUnitBits); }
inline Trailer* trailer_of(Header* header) {
  return reinterpret_cast<Trailer*>(reinterpret_cast<char*>(header) + 8u * units(header) - sizeof(Trailer));
}
// R, the capacity in elements.
inline int32_t room(const Header* header) {
  return static_cast<int32_t>((8u * units(header) - 16u) / header->elem_size);
}
inline int32_t max_count(int32_t elem_size) { return kMaxBytes / elem_size; }

}  // namespace tev::xar

#endif
