// Reading files of JSON (model files, stubs files) from the tree of
// json_tree.h: places in the file, the objects of a file checked against
// the members they may have, and the one wording of what is wrong:
// "part.json: line 3, column 18: at edges[2].to: expected ...".
#ifndef TEVHOST_MODEL_JSON_READ_H
#define TEVHOST_MODEL_JSON_READ_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/json_tree.h"

namespace tevhost {

// One step of a path: a member's name or an element's place in its array.
struct JsonStep {
  std::string key;
  std::size_t index = 0;
  bool element = false;
};
using JsonPath = std::vector<JsonStep>;

// "edges[2].to[0]"; empty for the top level.
std::string json_path_text(const JsonPath& path);

// What is wrong with a value, and where: thrown by the readers of files
// while they read, caught where the file is loaded.
struct JsonBad {
  JsonPath path;
  std::string text;
};

// A place in the file, a chain up to the top level, made into a path only
// for a message.
class JsonPlace {
 public:
  JsonPlace() = default;
  JsonPlace member(std::string_view name) const { return JsonPlace(this, name, 0, false); }
  JsonPlace item(std::size_t i) const { return JsonPlace(this, {}, i, true); }
  JsonPath path() const;
  std::string text() const { return json_path_text(path()); }

 private:
  JsonPlace(const JsonPlace* parent, std::string_view key, std::size_t index, bool element)
      : parent_(parent), key_(key), index_(index), element_(element) {}
  const JsonPlace* parent_ = nullptr;
  std::string_view key_;
  std::size_t index_ = 0;
  bool element_ = false;
};

[[noreturn]] void json_bad(const JsonPlace& place, std::string text);

// How a message names a kind of value: "a text", "a number", "an array".
std::string json_kind(JsonTree::Type type);

// The members of an object of the file, each to be taken by name; what
// is left over is checked against the names the object may have.
class JsonObject {
 public:
  // Refuses (json_bad) a value that is not an object.
  JsonObject(const JsonTree& tree, std::uint32_t object, const JsonPlace& place);

  const JsonPlace& place() const { return place_; }
  JsonPlace at(std::string_view key) const { return place_.member(key); }
  bool has(std::string_view key) const { return find(key) != nullptr; }
  // The value of a member; refuses one that is missing ("the member
  // \"curve\" is missing", at the object).
  std::uint32_t value(std::string_view key) const;
  // Each member in the order of the file: each(name, value).
  template <typename Each>
  void each(Each each) const {
    for (const Member& m : members_) each(m.name, m.value);
  }
  // Refuses the first member (in byte order) whose name is not among
  // `known`: "unknown member \"radius\" (known here: curve, label, ...)".
  void only(std::span<const char* const> known) const;

 private:
  struct Member {
    std::string_view name;
    std::uint32_t value;
  };
  const Member* find(std::string_view key) const;

  const JsonPlace& place_;
  std::vector<Member> members_;
};

// The messages of a file that could not be used, each starting with the
// source and the line and column: for a text refused by the reader, and
// for a value the file's reader refused.
std::string json_syntax_message(std::string_view text, const std::string& source, const JsonSyntax& error);
std::string json_bad_message(std::string_view text, const std::string& source, const JsonTree& tree,
                             const JsonBad& bad);

}  // namespace tevhost

#endif
