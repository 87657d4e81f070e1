// The host's JSON reader: a text parsed into one flat array of nodes,
// quick to build and to walk (a model file of ten thousand faces holds a
// million values, which a tree of separately allocated values takes many
// seconds to build under an emulator). It accepts the JSON of RFC 8259
// (UTF-8, an optional byte order mark in front) but for a member named
// twice in one object, which it refuses. Every node keeps the byte where
// its value starts, so that what a reader finds wrong later is told with
// its line and column too (json_read.h). Model files and stubs files are
// read through it.
#ifndef TEVHOST_MODEL_JSON_TREE_H
#define TEVHOST_MODEL_JSON_TREE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tevhost {

// Why a text was refused, and where: `at` is the byte where it showed;
// `path` the place of the value ("edges[0].to[1]", empty for the top level).
// A text that is not JSON has `syntax` set and `text` says what the reader
// expected there; a number too large for a double or a member named twice
// is JSON the host does not take, said at its path.
struct JsonSyntax {
  std::size_t at = 0;
  bool syntax = true;
  std::string path;
  std::string text;
};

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
    std::uint32_t at;  // the byte of the text where the value starts
    union {
      double number;
      std::int64_t integer;     // negative whole numbers
      std::uint64_t unsigned_;  // whole numbers from 0 up
      std::uint32_t text;       // offset of a string's bytes in the texts
    };
  };

  // Parses the text. False when it is refused; *error (if given) then
  // says why and where. progress (if given) hears now and then how much
  // of the text is read, 0 to 1.
  bool parse(std::string_view text, JsonSyntax* error = nullptr, const std::function<void(double)>& progress = {});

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

// "line 3, column 18": the place of a byte of the text, both counted from
// 1, columns in bytes.
std::string json_line_column(std::string_view text, std::size_t at);

}  // namespace tevhost

#endif
