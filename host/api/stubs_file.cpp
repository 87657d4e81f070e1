// Stubs files. The file is read whole and checked whole before any stub is
// set: a file that cannot be used sets nothing.
#include "api/stubs_file.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "api/stand_ins.h"
#include "base/text_file.h"
#include "base/text_util.h"
#include "model/json_read.h"
#include "model/json_write.h"

namespace tevhost {

namespace {

using Type = JsonTree::Type;
using Index = std::uint32_t;

// Blocks within blocks: deeper is taken for a mistake.
constexpr int kMaxDepth = 8;

// These lists go to JsonObject::only for the file's top object, each stub, top-level writes and
// nested writes. Only a top-level write may hold "arg", because write() requires it there to name
// the argument that holds the address.
const char* const kFileMembers[] = {"format", "version", "stubs"};
const char* const kStubMembers[] = {"status", "out"};
const char* const kTopWriteMembers[] = {"arg", "at", "int", "double", "pointer"};
const char* const kWriteMembers[] = {"at", "int", "double", "pointer"};

// The values of a stubs file.
class StubsReader {
 public:
  // The reader keeps a reference to the tree, so the tree must outlive it.
  explicit StubsReader(const JsonTree& tree) : t_(tree) {}

  // "format" and "version" are optional but checked when present. Any failed check leaves through
  // json_bad, so a partly read stub list is never returned.
  std::vector<Stub> read(const std::string& source) {
    const JsonPlace top;
    JsonObject root(t_, t_.root(), top);
    root.only(kFileMembers);
    if (root.has("format")) {
      const Index f = root.value("format");
      if (t_.node(f).type != Type::kString || t_.string(f) != "tevhost-stubs")
        json_bad(root.at("format"), "expected \"tevhost-stubs\", found " + found(f));
    }
    if (root.has("version")) {
      const Index v = root.value("version");
      const JsonTree::Node& n = t_.node(v);
      // Version 1 is taken either as an unsigned 1 or as the number 1.0. Any other value, such as
      // 2, is refused.
      const bool one = (n.type == Type::kUnsigned && n.unsigned_ == 1) || (n.type == Type::kFloat && n.number == 1);
      if (!one) json_bad(root.at("version"), "expected 1, found " + found(v));
    }
    const Index all = root.value("stubs");
    const JsonPlace all_at = root.at("stubs");
    if (t_.node(all).type != Type::kObject)
      json_bad(all_at, "expected an object of stubs by function name, found " + found(all));
    // The stubs in the order of their names.
    std::vector<std::pair<std::string_view, Index>> named;
    JsonObject(t_, all, all_at).each([&](std::string_view name, Index v) { named.push_back({name, v}); });
    // Stubs are sorted by name, so they come out in name order whatever order the file lists them
    // in.
    std::sort(named.begin(), named.end());
    std::vector<Stub> stubs;
    for (const auto& [name, value] : named) {
      const JsonPlace at = all_at.member(name);
      JsonObject j(t_, value, at);
      j.only(kStubMembers);
      Stub stub;
      stub.name = std::string(name);
      stub.origin = source;
      // The status must fit 32 bits: -2147483648 is taken, 2147483648 is refused.
      stub.status = static_cast<int>(
          whole(j.value("status"), j.at("status"), INT32_MIN, INT32_MAX, "a whole number that fits 32 bits"));
      // "out" is optional; without it the stub has no writes. The top list is read with top=true
      // at depth 0.
      if (j.has("out")) stub.writes = writes(j.value("out"), j.at("out"), true, 0);
      std::string why;
      int bad_write = -1;
      // When stub_target refuses the stub, bad_write picks where the message points. Below 0 it
      // names the stub itself; otherwise it names the "arg" of that entry in "out".
      if (stub_target(stub, &why, &bad_write) < 0) {
        if (bad_write < 0) json_bad(at, why);
        json_bad(j.at("out").item(static_cast<size_t>(bad_write)).member("arg"), why);
      }
      stubs.push_back(std::move(stub));
    }
    return stubs;
  }

 private:
  // How a message names a value: "the whole number 5", "a text".
  std::string found(Index v) const {
    const JsonTree::Node& n = t_.node(v);
    switch (n.type) {
      case Type::kInteger:
        return "the whole number " + std::to_string(n.integer);
      case Type::kUnsigned:
        return "the whole number " + std::to_string(n.unsigned_);
      case Type::kFloat: {
        std::string text = "the number ";
        append_json_number(&text, n.number);
        return text;
      }
      default:
        return json_kind(n.type);
    }
  }

  // Takes signed or unsigned integer nodes within [low, high]. A float is refused even when whole,
  // so 5.0 fails where 5 passes. With low 1 and high 64, an unsigned 65 is refused.
  long long whole(Index v, const JsonPlace& at, long long low, long long high, const std::string& what) const {
    const JsonTree::Node& n = t_.node(v);
    const bool fits = (n.type == Type::kInteger && n.integer >= low && n.integer <= high) ||
                      (n.type == Type::kUnsigned && n.unsigned_ <= static_cast<unsigned long long>(high) &&
                       static_cast<long long>(n.unsigned_) >= low);
    if (!fits) json_bad(at, "expected " + what + ", found " + found(v));
    return n.type == Type::kInteger ? n.integer : static_cast<long long>(n.unsigned_);
  }

  // A number or an array of numbers, each read by `one`.
  template <typename One>
  void values(Index v, const JsonPlace& at, One one) const {
    const JsonTree::Node& n = t_.node(v);
    // A single value that is not an array is read as a list of one.
    if (n.type != Type::kArray) return one(v, at);
    if (n.count == 0) json_bad(at, "expected at least one value");
    // An array must hold between 1 and kMaxStubValues values. Each element is read with its own
    // item place, so messages point at it.
    if (n.count > kMaxStubValues) json_bad(at, "more than " + std::to_string(kMaxStubValues) + " values");
    Index e = JsonTree::first(v);
    for (size_t i = 0; i < n.count; ++i, e = t_.next(e)) one(e, at.item(i));
  }

  // Checks the allowed members first. A top-level write then needs "arg" from 1 to 64. "at" is
  // optional and from 0 to kMaxStubOffset.
  StubWrite write(Index v, const JsonPlace& at, bool top, int depth) const {
    JsonObject j(t_, v, at);
    if (top)
      j.only(kTopWriteMembers);
    else
      j.only(kWriteMembers);
    StubWrite w;
    if (top) {
      if (!j.has("arg")) json_bad(at, "the member \"arg\" is missing (the argument that holds the address)");
      w.arg = static_cast<int>(whole(j.value("arg"), j.at("arg"), 1, 64, "an argument place from 1 to 64"));
    }
    if (j.has("at"))
      w.at = static_cast<int>(whole(j.value("at"), j.at("at"), 0, kMaxStubOffset,
                                    "a byte offset from 0 to " + std::to_string(kMaxStubOffset)));
    const int kinds = j.has("int") + j.has("double") + j.has("pointer");
    // Exactly one kind is allowed: {"int":1,"double":2} is refused, and so is an object with none
    // of the three.
    if (kinds != 1) json_bad(at, "expected exactly one of \"int\", \"double\" and \"pointer\"");
    if (j.has("int")) {
      w.kind = StubWrite::Kind::kInt;
      values(j.value("int"), j.at("int"), [&](Index e, const JsonPlace& e_at) {
        // The range runs from INT32_MIN to UINT32_MAX, so both -1 and 4294967295 are taken. Both
        // are stored as the same 32 bits, 0xFFFFFFFF.
        w.ints.push_back(
            static_cast<std::uint32_t>(whole(e, e_at, INT32_MIN, UINT32_MAX, "a whole number that fits 32 bits")));
      });
    } else if (j.has("double")) {
      w.kind = StubWrite::Kind::kDouble;
      values(j.value("double"), j.at("double"), [&](Index e, const JsonPlace& e_at) {
        const JsonTree::Node& n = t_.node(e);
        // A double may be written as a float or as either kind of integer.
        if (n.type == Type::kFloat)
          w.doubles.push_back(n.number);
        else if (n.type == Type::kInteger)
          w.doubles.push_back(static_cast<double>(n.integer));
        else if (n.type == Type::kUnsigned)
          w.doubles.push_back(static_cast<double>(n.unsigned_));
        else
          json_bad(e_at, "expected a number, found " + found(e));
      });
    } else {
      // Top-level writes sit at depth 0, and each "pointer" block adds one. A pointer met at depth
      // 8 is refused, so at most 8 block levels nest below the top.
      if (depth == kMaxDepth) json_bad(at, "blocks nested more than " + std::to_string(kMaxDepth) + " deep");
      w.kind = StubWrite::Kind::kBlock;
      w.block = writes(j.value("pointer"), j.at("pointer"), false, depth + 1);
    }
    return w;
  }

  std::vector<StubWrite> writes(Index v, const JsonPlace& at, bool top, int depth) const {
    const JsonTree::Node& n = t_.node(v);
    // An empty array passes, giving no writes.
    if (n.type != Type::kArray) json_bad(at, "expected an array of outputs, found " + found(v));
    std::vector<StubWrite> out;
    Index e = JsonTree::first(v);
    for (size_t i = 0; i < n.count; ++i, e = t_.next(e)) out.push_back(write(e, at.item(i), top, depth));
    return out;
  }

  const JsonTree& t_;
};

}  // namespace

// Syntax errors and content errors get separate messages. *stubs is assigned only after the whole
// file reads without error.
bool load_stubs_text(const std::string& text, const std::string& source, std::vector<Stub>* stubs,
                     std::string* error) {
  JsonTree tree;
  JsonSyntax syntax;
  if (!tree.parse(text, &syntax)) {
    *error = json_syntax_message(text, source, syntax);
    return false;
  }
  try {
    *stubs = StubsReader(tree).read(source);
  } catch (const JsonBad& bad) {
    *error = json_bad_message(text, source, tree, bad);
    return false;
  }
  return true;
}

bool load_stubs_file(const std::string& path, std::vector<Stub>* stubs, std::string* error) {
  std::string text;
  std::string why;
  // The message puts "cannot read the stubs file" before the reason read_text_file gives.
  if (!read_text_file(path, &text, &why)) {
    *error = "cannot read the stubs file " + why;
    return false;
  }
  return load_stubs_text(text, path, stubs, error);
}

}  // namespace tevhost
