// What the binding tests share: a host table the library sees, the calls
// of the serious-error hook, and a recording host function.
#ifndef TEV_TESTS_BINDING_SUPPORT_H
#define TEV_TESTS_BINDING_SUPPORT_H

#include <array>
#include <string>
#include <vector>

#include "tev/tev_host.h"

namespace bindtest {

// The context word the tests hand to the library.
constexpr TevWord test_context = 0xC0DE0C75u;

struct HookCall {
  std::string location;  // "(null)" for a null location name
  std::string format;
};
// Every call of dbg_err_crash since the last use_table().
std::vector<HookCall>& hook_calls();

// Makes the library use this table and context word as a start-up would
// leave them (the table must outlive its use), forgets every resolved
// entry, and clears the hook's calls and the lookup count.
void use_table(const HostEntry* table, int count, TevWord context = test_context);
template <std::size_t n>
void use_table(const std::array<HostEntry, n>& table, TevWord context = test_context) {
  use_table(table.data(), static_cast<int>(n), context);
}

// Sets every entry cache back to null.
void forget_resolved_entries();

// A host function's address as the table holds it.
template <typename Function>
TevHostFunction host_function(Function* function) {
  return reinterpret_cast<TevHostFunction>(reinterpret_cast<void (*)()>(function));
}

}  // namespace bindtest

// A host function that takes sixteen words and records all of them: those
// it was called with and, beyond them, whatever lies in its caller's frame.
// Defined in another translation unit, built with -O2.
extern "C" int record_words(TevWord, TevWord, TevWord, TevWord, TevWord, TevWord, TevWord, TevWord, TevWord,
                            TevWord, TevWord, TevWord, TevWord, TevWord, TevWord, TevWord);
namespace bindtest {
struct Recording {
  std::array<TevWord, 16> words{};
  int calls = 0;
  int result = 0;  // what record_words returns
};
extern Recording recording;
}  // namespace bindtest

#endif
