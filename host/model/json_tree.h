// A JSON text parsed into one flat array of nodes, quick to build and to
// walk: a model file of ten thousand faces holds a million values, which a
// tree of separately allocated values takes many seconds to build under an
// emulator. It accepts exactly the JSON of RFC 8259 (UTF-8, an optional
// byte order mark in front); for the message about a text it refuses, see
// json_error.h.
#ifndef TEVHOST_MODEL_JSON_TREE_H
#define TEVHOST_MODEL_JSON_TREE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tevhost {

class JsonTree {
 public:
  enum class Type : std::uint8_t { kNull, kBoolean, kInteger, kUnsigned, kFloat, kString, kArray, kObject };

  // A value. The values inside an array or an object follow it in the
  // array of nodes, each member of an object as its name (a string) and
  // then its value; `end` is the index after the last node of the value.
  struct Node {
    Type type;
    bool boolean;
    std::uint32_t count;  // array: elements; object: members; string: bytes
    std::uint32_t end;
    union {
      double number;
      std::int64_t integer;     // negative whole numbers
      std::uint64_t unsigned_;  // whole numbers from 0 up
      std::uint32_t text;       // offset of a string's bytes in the texts
    };
  };

  // Parses the text. False when it is not JSON; *failed_at (if given) is
  // then the byte where that showed. progress (if given) hears now and
  // then how much of the text is read, 0 to 1.
  bool parse(std::string_view text, size_t* failed_at = nullptr,
             const std::function<void(double)>& progress = {});

  std::uint32_t root() const { return 0; }
  const Node& node(std::uint32_t index) const { return nodes_[index]; }
  std::string_view string(std::uint32_t index) const {
    const Node& n = nodes_[index];
    return {texts_.data() + n.text, n.count};
  }
  // The first value inside an array or object (for an object: the first
  // member's name), and the value after one inside the same parent.
  static std::uint32_t first(std::uint32_t index) { return index + 1; }
  std::uint32_t next(std::uint32_t index) const { return nodes_[index].end; }
  size_t size() const { return nodes_.size(); }

 private:
  std::vector<Node> nodes_;
  std::string texts_;
};

}  // namespace tevhost

#endif
