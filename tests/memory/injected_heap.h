// A heap for tests, installed under the memory manager for the life of
// the object: counts the heap requests (malloc and realloc), can make the
// Nth one fail, can hand out dirty memory, move on every reallocation and
// show an area just before it goes back to the heap. Also a check that
// the chain holds exactly the expected blocks.
#ifndef TEV_TESTS_INJECTED_HEAP_H
#define TEV_TESTS_INJECTED_HEAP_H

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "memory/memory_internal.h"

namespace tevtest {

class InjectedHeap {
 public:
  InjectedHeap() : previous_(tev::mem::set_heap({allocate, reallocate, release})) { active_ = this; }
  ~InjectedHeap() {
    tev::mem::set_heap(previous_);
    active_ = nullptr;
  }
  InjectedHeap(const InjectedHeap&) = delete;
  InjectedHeap& operator=(const InjectedHeap&) = delete;

  // Request number n from now fails (1: the next one); 0: none does.
  void fail_at(long n) { fail_at_ = n > 0 ? requests_ + n : 0; }
  // Every request from now fails (or, with false, none does any more).
  void fail_every(bool on) { fail_every_ = on; }
  long requests() const { return requests_; }
  long failures() const { return failures_; }

  bool dirty = false;        // fresh heap memory reads 0xCD, not whatever it held
  bool always_move = false;  // every reallocation moves the area (and marks the old one 0xEE)
  // Sees each area just before it is freed.
  std::function<void(const unsigned char* area)> before_release;
  // Sees each request with its number (1, 2, ...), before it is answered.
  std::function<void(long request)> on_request;

 private:
  bool next_fails() {
    ++requests_;
    if (on_request) on_request(requests_);
    if (requests_ != fail_at_ && !fail_every_) return false;
    ++failures_;
    return true;
  }
  static void* allocate(size_t size) {
    if (active_->next_fails()) return nullptr;
    void* area = std::malloc(size);
    if (area != nullptr && active_->dirty) std::memset(area, 0xCD, size);
    return area;
  }
  static void* reallocate(void* old_area, size_t size) {
    if (active_->next_fails()) return nullptr;
    if (!active_->always_move) return std::realloc(old_area, size);
    // The header still holds the old size while the manager reallocates.
    const size_t old_size = tev::mem::area_size(static_cast<tev::mem::AreaHeader*>(old_area)->user_bytes);
    void* area = std::malloc(size);
    if (area == nullptr) return nullptr;
    std::memset(area, active_->dirty ? 0xCD : 0, size);
    std::memcpy(area, old_area, old_size < size ? old_size : size);
    std::memset(old_area, 0xEE, old_size);
    // Without this the compiler drops the fill as a dead store before free.
    __asm__ __volatile__("" : : "r"(old_area) : "memory");
    std::free(old_area);
    return area;
  }
  static void release(void* area) {
    if (active_->before_release) active_->before_release(static_cast<const unsigned char*>(area));
    std::free(area);
  }

  static inline InjectedHeap* active_ = nullptr;
  tev::mem::Heap previous_;
  long requests_ = 0;
  long fail_at_ = 0;
  bool fail_every_ = false;
  long failures_ = 0;
};

// Empty when the chain is sound in both directions and holds exactly the
// expected blocks in this order; otherwise what is wrong.
inline std::string chain_mismatch(const std::vector<void*>& expected) {
  std::string problem;
  std::vector<void*> blocks = tev::mem::walk_chain(&problem);
  if (!problem.empty()) return problem;
  if (blocks != expected)
    return "the chain holds " + std::to_string(blocks.size()) + " blocks, expected " +
           std::to_string(expected.size()) + " (or another order)";
  return "";
}

// The chain as it stands, for tests that start with blocks left by others.
inline std::vector<void*> chain_now() {
  std::string problem;
  return tev::mem::walk_chain(&problem);
}

}  // namespace tevtest

#endif
