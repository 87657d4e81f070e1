// What the host may read at an address the plug-in passed as a value: the
// process's memory map tells readable data from code and from memory that
// is not there. A word the plug-in did not mean as an address (what lies
// beyond the values a call passed) mostly points into code or nowhere.
#ifndef TEVHOST_BASE_PLUGIN_MEMORY_H
#define TEVHOST_BASE_PLUGIN_MEMORY_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tevhost {

class MemoryMap {
 public:
  // The map as it is now (/proc/self/maps; on Windows, VirtualQuery). Without a map every
  // address counts as readable data.
  static MemoryMap current();

  enum class Kind { kData, kCode, kMissing };
  // What the `size` bytes at the address are: readable data, code (in an
  // executable mapping), or not all readable.
  Kind at(const void* address, size_t size) const;
  // How many bytes from the address on can be read (0 when none).
  size_t readable_from(const void* address) const;

 private:
  struct Region {
    std::uintptr_t start, end;
    bool read, exec;
  };
  std::vector<Region> regions_;  // sorted, not overlapping
  bool known_ = false;
};

// "is code, not a value" / "cannot be read" for a kind other than kData.
const char* memory_problem(MemoryMap::Kind kind);

// Reading what a plug-in's word points at, when the word may be a stray
// one (what lay beyond the values a call passed): the bytes may be in a
// stack frame that a sanitizer keeps poisoned, so they are read plainly,
// byte by byte, past the sanitizer. Only for memory the map says is
// readable.
void copy_from_plugin(void* to, const void* from, size_t bytes);
// The length of the text at the address, at most `limit`.
size_t plugin_text_length(const char* text, size_t limit);

// The memory of one array the host hands to the plug-in: zeroed, 8-byte
// aligned. A large block has pages of its own, so that when it is spoilt
// (released by the plug-in) its memory goes back to the system while its
// addresses stay reserved without access: reading it faults, and the
// address is not given out again while the block lives. A small one
// comes from the heap and is spoilt by filling it with the byte 0xFF
// (numbers that are not numbers, counts of -1, addresses that fault).
class PluginBlock {
 public:
  // Blocks of this size and above have pages of their own.
  static constexpr size_t kOwnPages = 64 * 1024;

  PluginBlock() = default;
  // An empty block (false) when the memory cannot be had.
  explicit PluginBlock(size_t bytes);
  ~PluginBlock();
  PluginBlock(PluginBlock&& other) noexcept;
  PluginBlock& operator=(PluginBlock&& other) noexcept;
  PluginBlock(const PluginBlock&) = delete;
  PluginBlock& operator=(const PluginBlock&) = delete;

  explicit operator bool() const { return data_ != nullptr; }
  void* get() const { return data_; }
  size_t size() const { return bytes_; }
  bool own_pages() const { return mapped_; }
  // Spoils the contents, as described above.
  void spoil();

 private:
  void reset();

  void* data_ = nullptr;
  size_t bytes_ = 0;
  bool mapped_ = false;
};

// The released blocks with pages of their own whose addresses stay
// reserved, oldest first. The reserve is bounded (a 32-bit host has little
// address room): a block past the bound is forgotten, its address room
// given back and its address free to be given out again.
class ReleasedReserve {
 public:
  static constexpr size_t kLimit = 256u * 1024 * 1024;

  // Takes the block at the address into the reserve; returns the
  // addresses of the blocks to forget now, oldest first.
  std::vector<const void*> keep(const void* address, size_t bytes);
  // Empties the reserve; returns the addresses it held.
  std::vector<const void*> forget_all();

 private:
  std::vector<std::pair<const void*, size_t>> blocks_;  // oldest first
  size_t bytes_ = 0;
};

}  // namespace tevhost

#endif
