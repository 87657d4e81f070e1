// What the host may read at an address the plug-in passed: the regions of
// the memory map asked in order (the map itself comes from the platform).
#include "base/plugin_memory.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tevhost {

MemoryMap::Kind MemoryMap::at(const void* address, size_t size) const {
  if (address == nullptr) return Kind::kMissing;
  if (!known_) return Kind::kData;
  if (readable_from(address) < size) return Kind::kMissing;
  auto p = reinterpret_cast<std::uintptr_t>(address);
  for (const Region& r : regions_)
    if (p >= r.start && p < r.end) return r.exec ? Kind::kCode : Kind::kData;
  return Kind::kMissing;
}

size_t MemoryMap::readable_from(const void* address) const {
  auto p = reinterpret_cast<std::uintptr_t>(address);
  if (!known_) return address == nullptr ? 0 : SIZE_MAX;
  size_t readable = 0;
  std::uintptr_t at = p;
  // Regions that follow each other without a gap read as one.
  for (const Region& r : regions_) {
    if (r.end <= at) continue;
    if (r.start > at || !r.read) break;
    readable += r.end - at;
    at = r.end;
  }
  return readable;
}

const char* memory_problem(MemoryMap::Kind kind) {
  switch (kind) {
    case MemoryMap::Kind::kData:
      return nullptr;
    case MemoryMap::Kind::kCode:
      return "points into code, not at a value";
    case MemoryMap::Kind::kMissing:
      break;
  }
  return "is not an address the host can read";
}

// Byte by byte through volatile reads, so that the compiler keeps no call
// of memcpy or strlen (which a sanitizer checks on its own).
__attribute__((no_sanitize("address"))) void copy_from_plugin(void* to, const void* from, size_t bytes) {
  const volatile unsigned char* in = static_cast<const volatile unsigned char*>(from);
  unsigned char* out = static_cast<unsigned char*>(to);
  for (size_t i = 0; i < bytes; ++i) out[i] = in[i];
}

__attribute__((no_sanitize("address"))) size_t plugin_text_length(const char* text, size_t limit) {
  const volatile char* p = text;
  size_t n = 0;
  while (n < limit && p[n] != '\0') ++n;
  return n;
}

PluginBlock::PluginBlock(size_t bytes) {
  if (bytes == 0) bytes = sizeof(double);
  if (bytes >= kOwnPages) {
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return;
    data_ = pages;
    mapped_ = true;
  } else {
    data_ = std::calloc(1, bytes);  // aligned for any number
    if (data_ == nullptr) return;
  }
  bytes_ = bytes;
}

PluginBlock::~PluginBlock() { reset(); }

PluginBlock::PluginBlock(PluginBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      bytes_(std::exchange(other.bytes_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

PluginBlock& PluginBlock::operator=(PluginBlock&& other) noexcept {
  if (this != &other) {
    reset();
    data_ = std::exchange(other.data_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
    mapped_ = std::exchange(other.mapped_, false);
  }
  return *this;
}

void PluginBlock::reset() {
  if (data_ == nullptr) return;
  if (mapped_)
    munmap(data_, bytes_);
  else
    std::free(data_);
  data_ = nullptr;
  bytes_ = 0;
  mapped_ = false;
}

void PluginBlock::spoil() {
  if (data_ == nullptr) return;
  if (!mapped_) {
    std::memset(data_, 0xFF, bytes_);
    return;
  }
  // The pages go back (a fresh mapping without access and without memory
  // in place of the old), the addresses stay taken.
  if (mmap(data_, bytes_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1, 0) ==
      MAP_FAILED) {
    std::memset(data_, 0xFF, bytes_);
  }
}

std::vector<const void*> ReleasedReserve::keep(const void* address, size_t bytes) {
  blocks_.emplace_back(address, bytes);
  bytes_ += bytes;
  size_t drop = 0;
  while (bytes_ > kLimit && drop + 1 < blocks_.size()) bytes_ -= blocks_[drop++].second;
  std::vector<const void*> forget;
  for (size_t i = 0; i < drop; ++i) forget.push_back(blocks_[i].first);
  blocks_.erase(blocks_.begin(), blocks_.begin() + static_cast<std::ptrdiff_t>(drop));
  return forget;
}

std::vector<const void*> ReleasedReserve::forget_all() {
  std::vector<const void*> forget;
  for (const auto& block : blocks_) forget.push_back(block.first);
  blocks_.clear();
  bytes_ = 0;
  return forget;
}

}  // namespace tevhost
