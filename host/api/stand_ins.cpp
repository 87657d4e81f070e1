/*
 * Keeps the stubs a session sets, by catalogue place, and carries out their writes when a call
 * arrives. set_stub checks a stub with stub_target and lays out zeroed blocks for all its block
 * writes, nested ones included. It then logs the stub and installs it, moving an earlier one to
 * replaced_ so blocks already handed out stay valid. answer_by_stub writes through the argument
 * words each write names, skipping null or host-stack targets, and returns the stub's status.
 * Calls of functions the host does not provide are counted in calls_ for report.
 */
#include "api/stand_ins.h"


#include <algorithm>
#include <cstring>
#include <utility>

#include "api/catalogue.h"
#include "api/entries.h"
#include "api/guard.h"
#include "base/plugin_memory.h"

namespace tevhost {

namespace {

// Zero takes the plural: 0 calls, 1 call, 2 calls.
std::string plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// A stub in force, with the blocks the host keeps for it.
struct StandIns::Active {
  Stub stub;
  std::map<const StubWrite*, std::vector<double>> blocks;  // doubles: aligned for any value
  bool announced = false;                                  // its first answer is in the transcript
};

StandIns::StandIns(Output& out) : out_(out) {}
StandIns::~StandIns() = default;

int stub_target(const Stub& stub, std::string* why, int* bad_write) {
  *bad_write = -1;
  // For a name not in the catalogue that ends in "_v", *why points to the name without the suffix
  // when that one is in the catalogue. Argument numbers count from 1 up to the entry's word count;
  // the first write outside that range stops the check.
  const int index = catalogue_index(stub.name);
  if (index < 0) {
    const bool suffixed = stub.name.size() > 2 && stub.name.compare(stub.name.size() - 2, 2, "_v") == 0;
    if (suffixed && catalogue_index(stub.name.substr(0, stub.name.size() - 2)) >= 0)
      *why = stub.name +
             " is an entry name; a stub names the function: " + stub.name.substr(0, stub.name.size() - 2);
    else
      *why = stub.name + " is not a host function of the catalogue";
    return -1;
  }
  const CatalogueEntry& e = catalogue[index];
  for (size_t i = 0; i < stub.writes.size(); ++i)
    if (stub.writes[i].arg < 1 || stub.writes[i].arg > e.words) {
      *why = stub.name + " takes " + plural(e.words, "argument word", "argument words") +
             "; a stub cannot write through argument " + std::to_string(stub.writes[i].arg);
      *bad_write = static_cast<int>(i);
      return -1;
    }
  return index;
}

bool StandIns::set_stub(const Stub& stub, std::string* why) {
  int bad_write = -1;
  const int index = stub_target(stub, why, &bad_write);
  if (index < 0) return false;
  auto active = std::make_unique<Active>();
  active->stub = stub;
  // Every block the stub hands out, zeroed, large enough for its writes.
  auto lay_out = [&](const std::vector<StubWrite>& writes, auto& self) -> void {
    for (const StubWrite& w : writes) {
      if (w.kind != StubWrite::Kind::kBlock) continue;
      int size = 8;
      for (const StubWrite& inner : w.block) size = std::max(size, inner.at + inner.bytes());
      active->blocks[&w].assign(static_cast<size_t>(size + 7) / 8, 0.0);
      self(w.block, self);
    }
  };
  // Blocks are keyed by the addresses of the writes in active->stub, the copy, because write()
  // later looks them up there.
  lay_out(active->stub.writes, lay_out);

  std::string text = "stub: " + stub.name + " returns " + std::to_string(stub.status);
  if (!stub.writes.empty()) text += " and writes " + describe_writes(stub.writes);
  text += " (" + stub.origin + ")";
  if (provided_function(index) != nullptr)
    text += "; the host's own " + stub.name + " is not called while the stub is set";
  out_.line(text);
  auto& slot = stubs_[index];
  // operator[] makes an empty slot for a new place; an earlier stub moves to replaced_ instead of
  // being destroyed.
  if (slot) replaced_.push_back(std::move(slot));
  slot = std::move(active);
  return true;
}

// Ints take 4 bytes each and doubles 8, placed w.at bytes past to. A block is cleared, its inner
// writes go in relative to its start, and its address is stored at the target as a TevWord.
void StandIns::write(Active& active, const StubWrite& w, unsigned char* to) {
  to += w.at;
  switch (w.kind) {
    case StubWrite::Kind::kInt:
      std::memcpy(to, w.ints.data(), 4 * w.ints.size());
      break;
    case StubWrite::Kind::kDouble:
      std::memcpy(to, w.doubles.data(), 8 * w.doubles.size());
      break;
    case StubWrite::Kind::kBlock: {
      // Filled anew on every call, as the host's records are.
      std::vector<double>& block = active.blocks.at(&w);
      std::fill(block.begin(), block.end(), 0.0);
      auto* start = reinterpret_cast<unsigned char*>(block.data());
      for (const StubWrite& inner : w.block) write(active, inner, start);
      const auto address = static_cast<TevWord>(reinterpret_cast<std::uintptr_t>(start));
      std::memcpy(to, &address, sizeof address);
      break;
    }
  }
}

int StandIns::answer_by_stub(int index, const TevWord* args, std::string* outputs) {
  Active& active = *stubs_.at(index);
  const Stub& stub = active.stub;
  // Only functions the host does not provide are counted here; a stubbed provided function is not.
  if (provided_function(index) == nullptr) {
    Calls& calls = calls_[index];
    ++calls.total;
    ++calls.by_stub;
  }
  std::vector<StubWrite> written;
  // The host's own frames of this call lie between here and the words the
  // plug-in passed (when it passed them on the stack), and those that
  // called the plug-in lie above the guard of its call: a stray word may
  // point into them.
  const unsigned char here = 0;
  // A target is refused when it overlaps the span from this frame's local up to the argument
  // words, or anything past the innermost guard frame.
  const auto* words = reinterpret_cast<const unsigned char*>(args);
  const auto* outer = static_cast<const unsigned char*>(innermost_guard_frame());
  for (const StubWrite& w : stub.writes) {
    // w.arg counts from 1, and stub_target has checked it against the function's words.
    const TevWord address = args[w.arg - 1];
    const char* why = nullptr;
    const auto* target = reinterpret_cast<const unsigned char*>(static_cast<std::uintptr_t>(address)) + w.at;
    const auto* target_end = target + w.bytes();
    if (address == 0)
      why = "is null";
    else if (on_host_stack(target) && ((on_host_stack(words) && target_end > &here && target < words) ||
                                       (outer != nullptr && target_end > outer)))
      why = "points into the host's own stack";
    if (why != nullptr) {
      // Noted once for each stub and argument, however often the call repeats.
      out_.note_once("stub " + stub.name + " " + std::to_string(w.arg),
                     stub.name + ": argument " + std::to_string(w.arg) + " " + why + "; its stub writes nothing there");
      continue;
    }
    write(active, w, reinterpret_cast<unsigned char*>(static_cast<std::uintptr_t>(address)));
    written.push_back(w);
  }
  if (!active.announced)
    out_.line("stub: " + stub.name + " answered by its stub (" + stub.origin + "): returned " +
              std::to_string(stub.status));
  active.announced = true;
  *outputs = written.empty() ? "stub" : "stub wrote " + describe_writes(written);
  return stub.status;
}

void StandIns::report() const {
  if (calls_.empty()) return;
  int total = 0, stubbed = 0;
  for (const auto& [index, calls] : calls_) {
    total += calls.total;
    // stubbed counts functions with at least one stub answer, not calls.
    if (calls.by_stub > 0) ++stubbed;
  }
  const int functions = static_cast<int>(calls_.size());
  std::string text = "host: the plug-in called " + plural(functions, "host function", "host functions") +
                     " the test host does not provide (" + plural(total, "call", "calls") + ")";
  if (stubbed > 0) text += "; stubs answered " + std::to_string(stubbed) + " of them";
  out_.line(text);
}

}  // namespace tevhost
