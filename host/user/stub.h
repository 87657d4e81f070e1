// Stubs: the answers a session gives in place of host functions. A stub
// sets the status a host function returns and the values it writes
// through the pointers the plug-in passed, so that a plug-in can be taken
// down a path the host does not model. Stubs come from session steps
// ("stub ...") and stubs files; the layer that answers the plug-in's calls
// keeps them (a StubTable).
#ifndef TEVHOST_USER_STUB_H
#define TEVHOST_USER_STUB_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tevhost {

// Values written at a byte offset from an address: 32-bit ints, doubles,
// or the address (one word) of a block the host keeps, filled with writes
// of its own.
struct StubWrite {
  enum class Kind { kInt, kDouble, kBlock };
  int arg = 0;  // the argument word holding the address, 1 for the first after the context word; 0 in a block
  int at = 0;   // byte offset from that address
  Kind kind = Kind::kInt;
  std::vector<std::uint32_t> ints;
  std::vector<double> doubles;
  std::vector<StubWrite> block;

  // The bytes written at `at`: 4 per int, 8 per double, 4 for a block's address.
  int bytes() const;
};

struct Stub {
  std::string name;  // the API name, "TevSurfaceTypeGet"
  int status = 0;
  std::vector<StubWrite> writes;
  std::string origin;  // where it was set: "script line 4", "stubs.json"
};

// Limits on what a stub writes, wherever it comes from.
inline constexpr int kMaxStubOffset = 4096;
inline constexpr size_t kMaxStubValues = 1024;

// Keeps the stubs of a session and answers the plug-in's calls with them.
class StubTable {
 public:
  virtual ~StubTable() = default;
  // False with *why when the stub cannot be set (a name that is no host
  // function, an argument beyond the function's words).
  virtual bool set_stub(const Stub& stub, std::string* why) = 0;
};

// The words of a "stub" step after the step's own word:
//   NAME STATUS [argN[+OFFSET] int|double VALUE...]...
// False with *error saying what was expected.
bool parse_stub_words(const std::vector<std::string_view>& words, Stub* stub, std::string* error);
// The stub as those words, "TevSurfaceTypeGet 0 arg2 int 23" (a block,
// which only a stubs file can give, as "block").
std::string stub_words(const Stub& stub);
// What the stub writes, for transcripts: "arg2: int 23; arg3+8: doubles 1, 2".
std::string describe_writes(const std::vector<StubWrite>& writes);

}  // namespace tevhost

#endif
