// The sample plug-in built for failure and soak tests: the sample's own
// objects and this one. It watches every heap request the plug-in makes --
// its C++ allocations (operator new, replaced here for this plug-in alone:
// the plug-in exports nothing else, so the replacement binds inside it) and
// the client library's heap underneath getmem -- and can make one of them
// fail. The shipped sample.so has none of this.
//
// Environment:
//   TEV_FAILINJECT=N   the N-th heap request of the session's commands
//                      (counting from 1) fails; unset or 0: none fails,
//                      the requests are only counted.
//
// The button actions are wrapped at link time (--wrap): requests are
// counted while one of them runs (its visit callbacks included), and each
// run is measured: the requests it made and the blocks live after it. The
// client library's own requests at start-up are not the commands'. At exit
// the watcher writes on standard error:
//   failinject: requests R; failed N                 (or "failed none")
//   failinject: -ex3 runs K; requests F then A..B; blocks after F then A..B
//                      (one line per command that ran: the first run, then
//                      the least and the most of the later runs)
//   failinject: chain sound; library blocks L; C++ blocks C
//                      (or "chain broken: what is wrong")
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "memory/memory_internal.h"
#include "sample/sample.h"

namespace {

struct Range {
  long first = -1;
  long least = -1;
  long most = -1;
  void add(long value, bool first_run) {
    if (first_run) {
      first = value;
    } else {
      least = least < 0 ? value : std::min(least, value);
      most = std::max(most, value);
    }
  }
};

struct CommandStats {
  explicit CommandStats(const char* name) : button(name) {}
  const char* button;
  long runs = 0;
  Range requests;
  Range blocks;
};

struct Watcher {
  long fail_at = 0;     // the request that fails, 0 for none
  long requests = 0;    // requests of the commands so far
  int running = 0;      // a command runs
  bool failed = false;  // the request fail_at came and failed
  long cpp_blocks = 0;  // live blocks of operator new
  int paused = 0;       // the watcher's own requests are not counted
  std::string problem;  // the first chain problem seen
  CommandStats commands[5] = {CommandStats("-ex1"), CommandStats("-ex2"), CommandStats("-ex3"),
                              CommandStats("-ex4"), CommandStats("-ex5")};
  tev::mem::Heap standard = tev::mem::standard_heap();

  Watcher() {
    const char* at = std::getenv("TEV_FAILINJECT");
    fail_at = at != nullptr ? std::strtol(at, nullptr, 10) : 0;
  }
  ~Watcher() { report(); }

  // Counts a request; false when it is the one to fail.
  bool grant() {
    if (paused > 0 || running == 0) return true;
    ++requests;
    if (requests != fail_at) return true;
    failed = true;
    return false;
  }

  long library_blocks() {
    ++paused;
    std::string found;
    long n = static_cast<long>(tev::mem::walk_chain(&found).size());
    if (!found.empty() && problem.empty()) problem = found;
    --paused;
    return n;
  }

  void report() {
    ++paused;
    std::fprintf(stderr, "failinject: requests %ld; failed ", requests);
    if (failed) {
      std::fprintf(stderr, "%ld\n", fail_at);
    } else {
      std::fprintf(stderr, "none\n");
    }
    for (const CommandStats& c : commands) {
      if (c.runs == 0) continue;
      std::fprintf(stderr,
                   "failinject: %s runs %ld; requests %ld then %ld..%ld; blocks after %ld then %ld..%ld\n",
                   c.button, c.runs, c.requests.first, c.requests.least, c.requests.most, c.blocks.first,
                   c.blocks.least, c.blocks.most);
    }
    long blocks = library_blocks();
    if (problem.empty()) {
      std::fprintf(stderr, "failinject: chain sound; library blocks %ld; C++ blocks %ld\n", blocks,
                   cpp_blocks);
    } else {
      std::fprintf(stderr, "failinject: chain broken: %s\n", problem.c_str());
    }
    std::fflush(stderr);
    --paused;
  }
};

Watcher& watcher() {
  static Watcher w;
  return w;
}

// The library's heap, counted.
void* library_allocate(size_t size) {
  return watcher().grant() ? watcher().standard.allocate(size) : nullptr;
}
void* library_reallocate(void* area, size_t size) {
  return watcher().grant() ? watcher().standard.reallocate(area, size) : nullptr;
}
void library_release(void* area) { watcher().standard.release(area); }

// Installed when the plug-in is loaded, before the host starts it.
const bool g_installed = [] {
  watcher();
  tev::mem::set_heap({library_allocate, library_reallocate, library_release});
  return true;
}();

// One run of a button action: the requests it made and what it left live.
class Run {
 public:
  explicit Run(int command) : stats_(watcher().commands[command]), before_(watcher().requests) {
    ++watcher().running;
  }
  ~Run() {
    Watcher& w = watcher();
    --w.running;
    bool first = stats_.runs == 0;
    ++stats_.runs;
    stats_.requests.add(w.requests - before_, first);
    stats_.blocks.add(w.library_blocks() + w.cpp_blocks, first);
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

 private:
  CommandStats& stats_;
  long before_;
};

void* cpp_allocate(std::size_t size, std::size_t alignment) {
  if (!watcher().grant()) return nullptr;
  if (size == 0) size = 1;
  void* p = alignment <= alignof(std::max_align_t)
                ? std::malloc(size)
                : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  if (p != nullptr) ++watcher().cpp_blocks;
  return p;
}

void cpp_release(void* p) {
  if (p == nullptr) return;
  --watcher().cpp_blocks;
  std::free(p);
}

void* cpp_allocate_or_throw(std::size_t size, std::size_t alignment) {
  void* p = cpp_allocate(size, alignment);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

// The C++ allocator of this plug-in, every form of it, so that no
// allocation or release goes past the count.
void* operator new(std::size_t size) { return cpp_allocate_or_throw(size, 0); }
void* operator new[](std::size_t size) { return cpp_allocate_or_throw(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) {
  return cpp_allocate_or_throw(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
  return cpp_allocate_or_throw(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return cpp_allocate(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return cpp_allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return cpp_allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return cpp_allocate(size, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { cpp_release(p); }
void operator delete[](void* p) noexcept { cpp_release(p); }
void operator delete(void* p, std::size_t) noexcept { cpp_release(p); }
void operator delete[](void* p, std::size_t) noexcept { cpp_release(p); }
void operator delete(void* p, std::align_val_t) noexcept { cpp_release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { cpp_release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { cpp_release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { cpp_release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { cpp_release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { cpp_release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { cpp_release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { cpp_release(p); }

// The button actions, wrapped: the linker sends the menu's references to
// __wrap_NAME and the original is __real_NAME. The list must match the
// --wrap options of the build (a name on one side only fails the link).
#define TEV_WATCHED_ACTION(name, command)                       \
  extern "C" int __real_##name(TevWord, TevWord);               \
  extern "C" int __wrap_##name(TevWord data, TevWord integer) { \
    Run run(command);                                           \
    return __real_##name(data, integer);                        \
  }
TEV_WATCHED_ACTION(highlight_holes, 0)
TEV_WATCHED_ACTION(show_arc_data, 1)
TEV_WATCHED_ACTION(write_surface_dxf, 2)
TEV_WATCHED_ACTION(highlight_hole_neighbours, 3)
TEV_WATCHED_ACTION(trace_surface_edges, 4)
#undef TEV_WATCHED_ACTION
