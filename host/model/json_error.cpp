#include "model/json_error.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tevhost {

namespace {

using nlohmann::json;

// 1-based line and column of a byte offset.
std::string line_column(const std::string& text, size_t offset) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The JSON of a model file, built as the parser reads it, keeping the
// path of the value being read so that a number out of range (which the
// parser refuses before any member is taken) is reported at its place.
class Builder : public nlohmann::json_sax<json> {
 public:
  json root;
  // A parse error: the place for a number out of range, else the byte.
  bool failed = false;
  bool out_of_range = false;
  std::string error_path, error_text;
  size_t error_byte = 0;

  bool null() override { return put(nullptr); }
  bool boolean(bool v) override { return put(v); }
  bool number_integer(number_integer_t v) override { return put(v); }
  bool number_unsigned(number_unsigned_t v) override { return put(v); }
  bool number_float(number_float_t v, const string_t&) override { return put(v); }
  bool string(string_t& v) override { return put(v); }
  bool binary(binary_t& v) override { return put(json::binary(v)); }
  bool start_object(std::size_t) override { return open(json::object()); }
  bool key(string_t& k) override {
    open_.back().key = k;
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(json::array()); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override {
    failed = true;
    error_byte = position;
    error_text = e.what();
    // 406: the number does not fit a double ("1e400").
    out_of_range = e.id == 406;
    if (out_of_range) error_path = next_path();
    return false;
  }

 private:
  struct Open {
    json* value;
    std::string key;
  };

  // The path of the value that comes next: "edges[2].to[0]".
  std::string next_path() const {
    std::string path;
    for (size_t i = 0; i < open_.size(); ++i) {
      const Open& o = open_[i];
      // An array holds the value being read last, or (the innermost) gets
      // the next value at its end.
      if (o.value->is_array())
        path += "[" + std::to_string(o.value->size() - (i + 1 < open_.size() ? 1 : 0)) + "]";
      else
        path += (path.empty() ? "" : ".") + o.key;
    }
    return path;
  }
  json* place(json v) {
    if (open_.empty()) {
      root = std::move(v);
      return &root;
    }
    json& container = *open_.back().value;
    if (container.is_array()) {
      container.push_back(std::move(v));
      return &container.back();
    }
    json& slot = container[open_.back().key];
    slot = std::move(v);
    return &slot;
  }
  bool put(json v) {
    place(std::move(v));
    return true;
  }
  bool open(json v) {
    json* at = place(std::move(v));
    open_.push_back({at, {}});
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  std::vector<Open> open_;
};

}  // namespace

std::string json_error(const std::string& text, const std::string& source, size_t failed_at) {
  Builder builder;
  json::sax_parse(text, &builder);
  if (builder.failed && builder.out_of_range) {
    // "number overflow parsing '1e400'": the number as written.
    std::string what = builder.error_text;
    size_t quote = what.find('\'');
    std::string number = quote == std::string::npos ? std::string() : what.substr(quote);
    return source + ": at " +
           (builder.error_path.empty() ? std::string("the top level") : builder.error_path) +
           ": the number " + number + " is out of range";
  }
  if (builder.failed) {
    // The parser's own message ends with what it expected; keep that part.
    std::string what = builder.error_text;
    size_t column = what.find("column ");
    size_t colon = what.find(": ", column == std::string::npos ? 0 : column);
    std::string detail = colon == std::string::npos ? what : what.substr(colon + 2);
    size_t at = builder.error_byte == 0 ? 0 : builder.error_byte - 1;
    return source + ": " + line_column(text, at) + ": not valid JSON: " + detail;
  }
  // Both readers are to refuse the same texts; should the second take
  // this one, the first one's place still tells where to look.
  return source + ": " + line_column(text, failed_at) + ": not valid JSON";
}

}  // namespace tevhost
