// find_host_entry over tables of every shape: found names, names it must
// not find, and tables it must not read at all or not read past.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "binding/binding_internal.h"
#include "support.h"

namespace {

// Distinct addresses standing for host functions.
int f1() { return 1; }
int f2() { return 2; }
int f3() { return 3; }
int f4() { return 4; }
int f5() { return 5; }

TevHostFunction fn(int (*f)()) { return f; }

struct Lookup {
  const char* name;
  TevHostFunction expected;  // null: not found
};

void expect_lookups(const std::vector<HostEntry>& table, const std::vector<Lookup>& lookups) {
  bindtest::use_table(table.data(), static_cast<int>(table.size()));
  for (const Lookup& l : lookups) EXPECT_EQ(find_host_entry(l.name), l.expected) << "\"" << l.name << "\"";
}

TEST(FindHostEntry, OneRecordFindsItsNameAndNothingElse) {
  expect_lookups({{fn(f1), "TevMdlCurrentGet_v"}}, {{"TevMdlCurrentGet_v", fn(f1)},
                                                    {"TevMdlCurrentGet", nullptr},
                                                    {"TevMdlCurrentGet_vv", nullptr},
                                                    {"A", nullptr},
                                                    {"z", nullptr},
                                                    {"", nullptr}});
}

TEST(FindHostEntry, TwoRecordsFindBoth) {
  expect_lookups({{fn(f1), "TevA_v"}, {fn(f2), "TevB_v"}},
                 {{"TevA_v", fn(f1)}, {"TevB_v", fn(f2)}, {"TevAB_v", nullptr}, {"TevC_v", nullptr}});
}

TEST(FindHostEntry, EveryRecordOfLongerTablesIsFound) {
  static const char* const names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m"};
  for (int n = 1; n <= 13; ++n) {
    std::vector<HostEntry> table;
    for (int i = 0; i < n; ++i)
      table.push_back({reinterpret_cast<TevHostFunction>(static_cast<std::uintptr_t>(0x1000 + i)), names[i]});
    bindtest::use_table(table.data(), n);
    for (int i = 0; i < n; ++i)
      EXPECT_EQ(find_host_entry(names[i]), table[static_cast<std::size_t>(i)].function);
    EXPECT_EQ(find_host_entry("0"), nullptr);
    EXPECT_EQ(find_host_entry("n"), nullptr);
    EXPECT_EQ(find_host_entry("bb"), nullptr);
  }
}

TEST(FindHostEntry, NamesBeforeFirstAfterLastAndInOtherCaseAreNotFound) {
  expect_lookups({{fn(f1), "TevArrayFree_v"},
                  {fn(f2), "TevMdlCurrentGet_v"},
                  {fn(f3), "TevSelect_v"},
                  {fn(f4), "tev_term_plus"},
                  {fn(f5), "tevdev_pass_version_info_v"}},
                 {{"Tev", nullptr},
                  {"TevArrayFree", nullptr},
                  {"tevdev_pass_version_info_vv", nullptr},
                  {"~", nullptr},
                  {"tevmdlcurrentget_v", nullptr},
                  {"TEVSELECT_V", nullptr},
                  {"TevSelect_V", nullptr},
                  {"TevSelect_v", fn(f3)},
                  {"tev_term_plus", fn(f4)},
                  {"tevdev_pass_version_info_v", fn(f5)}});
}

// Byte order is unsigned: a name with a byte above 127 sorts after "z".
TEST(FindHostEntry, ComparesBytesUnsigned) {
  expect_lookups({{fn(f1), "a"}, {fn(f2), "z"}, {fn(f3), "\xC3\xA9"}},
                 {{"\xC3\xA9", fn(f3)}, {"a", fn(f1)}, {"z", fn(f2)}});
}

TEST(FindHostEntry, NullNameIsNotFound) {
  expect_lookups({{fn(f1), "a"}}, {});
  EXPECT_EQ(find_host_entry(nullptr), nullptr);
}

// A record without a name (a damaged table) is passed over, not read.
TEST(FindHostEntry, RecordWithoutNameDoesNotCrash) {
  expect_lookups({{fn(f1), nullptr}, {fn(f2), "b"}, {fn(f3), "c"}},
                 {{"b", fn(f2)}, {"c", fn(f3)}, {"", fn(f1)}, {"a", nullptr}});
}

// Unsorted tables: the search may miss names, but never crashes or reads
// outside the table.
TEST(FindHostEntry, UnsortedTableStaysInside) {
  expect_lookups({{fn(f1), "m"}, {fn(f2), "a"}, {fn(f3), "z"}, {fn(f4), "b"}, {fn(f5), "y"}},
                 {{"m", fn(f1)}, {"zz", nullptr}, {"0", nullptr}});
}

// A table that ends at the end of a readable page, followed by a page that
// cannot be read: any read past the last record faults.
class GuardedTable : public ::testing::Test {
 protected:
  void SetUp() override {
    page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* p = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(p, MAP_FAILED);
    base_ = static_cast<char*>(p);
    ASSERT_EQ(mprotect(base_ + page_, page_, PROT_NONE), 0);
  }
  void TearDown() override { munmap(base_, 2 * page_); }
  // Room for n records that end where the guard page begins.
  HostEntry* records(int n) { return reinterpret_cast<HostEntry*>(base_ + page_) - n; }
  std::size_t page_ = 0;
  char* base_ = nullptr;
};

TEST_F(GuardedTable, NoReadPastTheLastRecord) {
  static const char* const names[] = {"b", "d", "f", "h", "j", "l", "n"};
  for (int n = 1; n <= 7; ++n) {
    HostEntry* table = records(n);
    for (int i = 0; i < n; ++i) table[i] = {fn(f1), names[i]};
    bindtest::use_table(table, n);
    for (const char* name : {"a", "b", "c", "g", "n", "o", "zzz"}) find_host_entry(name);
    EXPECT_EQ(find_host_entry(names[n - 1]), fn(f1));
  }
}

TEST_F(GuardedTable, EmptyOrNegativeCountReadsNoRecord) {
  // The "table" points at the guard page itself: reading any record faults.
  const HostEntry* unreadable = reinterpret_cast<const HostEntry*>(base_ + page_);
  for (int count : {0, -1, -1000}) {
    bindtest::use_table(unreadable, count);
    EXPECT_EQ(find_host_entry("TevMdlCurrentGet_v"), nullptr);
    EXPECT_EQ(tevbind::lookups, 0u);
  }
}

TEST(FindHostEntry, NullTableIsNotRead) {
  for (int count : {0, 5}) {
    bindtest::use_table(nullptr, count);
    EXPECT_EQ(find_host_entry("TevMdlCurrentGet_v"), nullptr);
    EXPECT_EQ(tevbind::lookups, 0u);
  }
}

}  // namespace
