// The host's entry table: find_host_entry over tables built from the input
// (sorted as the host promises, or in any order), and the start-up
// handshake with arbitrary version texts, base directories, language ids
// and tables.
//
// In a sorted table every record is found and every other name is not,
// exactly as std::lower_bound finds them. In any table a result is null or
// the function of a record of that very name, and nothing outside the
// table is read (it lies in a heap block of exactly its size). The
// handshake returns 0, -1 or -96 and leaves directories that fit their
// buffers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "binding/binding_internal.h"
#include "fuzz/lib/fuzz_util.h"
#include "tev/tev_host.h"

namespace {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  // A name of up to max bytes, none of them zero.
  std::string name(size_t max) {
    const size_t n = byte() % (max + 1);
    std::string s;
    for (size_t i = 0; i < n; ++i) {
      const uint8_t b = byte();
      s += static_cast<char>(b != 0 ? b : 'A');
    }
    return s;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

int g_version_info_calls = 0;
int pass_version_info(TevWord, TevWord) {
  ++g_version_info_calls;
  return 1;
}

TevHostFunction fake_function(size_t i) {
  return reinterpret_cast<TevHostFunction>(static_cast<uintptr_t>(0x10000 + 16 * i));
}

void check_lookup(const std::vector<HostEntry>& table, bool sorted, const std::string& name) {
  const TevHostFunction found = find_host_entry(name.c_str());
  if (sorted) {
    auto it = std::lower_bound(table.begin(), table.end(), name,
                               [](const HostEntry& e, const std::string& n) { return e.name < n; });
    const TevHostFunction expected = it != table.end() && it->name == name ? it->function : nullptr;
    tevfuzz::check(found == expected, "not the record std::lower_bound finds");
    return;
  }
  bool of_that_name = found == nullptr;
  for (const HostEntry& e : table) of_that_name = of_that_name || (e.function == found && e.name == name);
  tevfuzz::check(of_that_name, "a function of another name");
}

}  // namespace

extern "C" int app_initialize(TevWord, TevWord, const char*, const char*, TevWchar*) { return 0; }
extern "C" int app_terminate(void) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const uint8_t mode = in.byte();
  const bool sorted = (mode & 1) == 0;
  const size_t records = in.byte() % 80;

  std::vector<std::string> names;
  for (size_t i = 0; i < records; ++i) names.push_back(in.name(mode & 2 ? 40 : 6));
  if (mode & 4) names.push_back("tevdev_pass_version_info_v");
  if (sorted) {
    std::set<std::string> unique(names.begin(), names.end());
    names.assign(unique.begin(), unique.end());
  }
  std::vector<HostEntry> table;
  for (size_t i = 0; i < names.size(); ++i)
    table.push_back({names[i] == "tevdev_pass_version_info_v"
                         ? reinterpret_cast<TevHostFunction>(reinterpret_cast<void (*)()>(&pass_version_info))
                         : fake_function(i),
                     names[i].c_str()});

  // The table as the handshake stores it: its records, and its count.
  tevbind::entry_table = table.empty() ? nullptr : table.data();
  tevbind::entry_count = static_cast<int>(table.size());
  for (const std::string& n : names) check_lookup(table, sorted, n);
  for (int i = 0; i < 8; ++i) check_lookup(table, sorted, in.name(8));
  for (const std::string& n : names) {  // neighbours of the names: one byte more, one byte less
    check_lookup(table, sorted, n + "_");
    if (!n.empty()) check_lookup(table, sorted, n.substr(0, n.size() - 1));
  }

  if (mode & 8) {
    const std::string version = mode & 16 ? "21" : in.name(12);
    const std::string build = mode & 16 ? "1999430" : in.name(12);
    const std::string base = in.name(mode & 32 ? 255 : 300);
    const int language = static_cast<int8_t>(in.byte());
    TevWchar message[64];
    std::fill(std::begin(message), std::end(message), 0x5555);
    const int status = user_initialize_plus(1, 2, mode & 64 ? nullptr : version.c_str(), build.c_str(), 0,
                                            message, mode & 128 ? nullptr : base.c_str(), 0, nullptr, 0x1234,
                                            0, tevbind::entry_table, tevbind::entry_count, language);
    tevfuzz::check(status == 0 || status == -1 || status == -96, "the handshake returned another status");
    if (status == -96)
      tevfuzz::check(std::find(std::begin(message), std::end(message), 0) != std::end(message),
                     "the version message has no terminator");
    tevfuzz::check(strnlen(tev_text_dir(), tevbind::text_dir_size) < tevbind::text_dir_size,
                   "text directory");
    tevfuzz::check(strnlen(tev_menus_dir(), tevbind::menus_dir_size) < tevbind::menus_dir_size,
                   "menus directory");
  }
  // Nothing may point at this input's table once it is gone.
  tevbind::entry_table = nullptr;
  tevbind::entry_count = 0;
  return 0;
}
