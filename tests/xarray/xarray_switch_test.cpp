// Growth of arrays that start empty, with and without DEBUG_XAR. The switch
// is read once per process, so every case runs in its own child, and this
// program never allocates an array in the parent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/child.h"
#include "tev/tev_xarray.h"
#include "xarray/xarray_layout.h"

namespace {

using tev::xar::header_of;

// Capacity and move counter of an array, as text for the parent to compare.
std::string state(void* elements) {
  auto* header = header_of(elements);
  return std::to_string(tev::xar::room(header)) + "/" + std::to_string(tev::xar::trailer_of(header)->moves);
}

void set_debug_xar(bool on) {
  if (on)
    setenv("DEBUG_XAR", "", 1);  // defined, whatever its value
  else
    unsetenv("DEBUG_XAR");
}

// XAR_ALLOC(0, 1, 300), then appends of 10, 300, 400 and 1000 bytes; the
// state after the allocation and after each append.
std::string byte_buffer_growth(bool debug) {
  auto child = tevtest::run_in_child([&] {
    set_debug_xar(debug);
    char* buffer = static_cast<char*>(XAR_ALLOC(0, 1, 300));
    std::printf("%s", state(buffer).c_str());
    const std::string text(1000, 'x');
    for (int n : {10, 300, 400, 1000}) {
      XAR_APPEND(&buffer, n, text.data());
      std::printf(" %d:%s", XAR_COUNT(&buffer), state(buffer).c_str());
    }
  });
  EXPECT_TRUE(child.exited && child.exit_code == 0);
  return child.out;
}

TEST(XarrayGrowth, ByteBufferWithoutDebugXar) {
  // Room for one element: U = 3, capacity 8; then steps of 300, 390, 480.
  EXPECT_EQ(byte_buffer_growth(false), "8/-1 10:312/-2 310:312/-2 710:1096/-3 1710:2536/-4");
}

TEST(XarrayGrowth, ByteBufferWithDebugXar) {
  // No room at all: the first append already moves it.
  EXPECT_EQ(byte_buffer_growth(true), "0/-1 10:304/-2 310:696/-3 710:1176/-4 1710:2376/-5");
}

// XAR_ALLOC(0, 4, 1), then one element at a time up to 20: the counts at
// which the array moves, with the capacity after the move.
std::string one_at_a_time(bool debug) {
  auto child = tevtest::run_in_child([&] {
    set_debug_xar(debug);
    int* array = static_cast<int*>(XAR_ALLOC(0, 4, 1));
    int32_t ext = 0;
    XAR_PARAMS(&array, nullptr, &ext, nullptr, nullptr);
    std::printf("ext %d, %s", ext, state(array).c_str());
    for (int i = 1; i <= 20; ++i) {
      const int room = tev::xar::room(header_of(array));
      XAR_APPEND(&array, 1, &i);
      if (tev::xar::room(header_of(array)) != room) std::printf(" %d:%s", i, state(array).c_str());
    }
    for (int i = 0; i < 20; ++i)
      if (array[i] != i + 1) std::printf(" element %d lost", i);
  });
  EXPECT_TRUE(child.exited && child.exit_code == 0);
  return child.out;
}

TEST(XarrayGrowth, OneElementAtATimeWithoutDebugXar) {
  // Moves from 2 to 3 (capacity 4), 4 to 5 (6), 6 to 7 (10), 10 to 11 (14), ...
  EXPECT_EQ(one_at_a_time(false), "ext 2, 2/-1 3:4/-2 5:6/-3 7:10/-4 11:14/-5 15:18/-6 19:24/-7");
}

TEST(XarrayGrowth, OneElementAtATimeWithDebugXar) {
  EXPECT_EQ(one_at_a_time(true), "ext 2, 0/-1 1:2/-2 3:4/-3 5:8/-4 9:12/-5 13:16/-6 17:22/-7");
}

// The switch is settled by the first allocation of the process; later
// changes of the environment do not count.
TEST(XarrayGrowth, DebugXarIsReadOnce) {
  for (bool first : {false, true}) {
    auto child = tevtest::run_in_child([&] {
      set_debug_xar(first);
      void* a = XAR_ALLOC(0, 1, 300);
      set_debug_xar(!first);
      void* b = XAR_ALLOC(0, 1, 300);
      std::printf("%d %d", tev::xar::room(header_of(a)), tev::xar::room(header_of(b)));
    });
    EXPECT_EQ(child.out, first ? "0 0" : "8 8");
  }
}

}  // namespace
