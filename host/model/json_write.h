// The one JSON writer of the host and the part converter: commas, blanks
// and line breaks placed by the writer, so that a caller only opens,
// fills and closes; every number in its shortest text that reads back as
// the same double; texts always valid UTF-8. Standard C++ only: the
// converter compiles it too.
#ifndef TEVHOST_MODEL_JSON_WRITE_H
#define TEVHOST_MODEL_JSON_WRITE_H

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tevhost {

class JsonWriter {
 public:
  enum class Layout {
    // No blanks and no line breaks: {"a":[1,2]}.
    kCompact,
    // The way people write model files: the members of the top object
    // and the items of its arrays one a line, everything deeper on the
    // item's line with a blank after each comma and colon; a line break
    // at the end.
    kLines,
  };

  // Writes into text(), or, when out is given, onto the stream as the
  // text grows.
  explicit JsonWriter(Layout layout, std::FILE* out = nullptr);
  ~JsonWriter();
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // The name of the next member of the open object.
  void key(std::string_view name);

  void text(std::string_view s);  // a byte that starts no valid UTF-8 becomes U+FFFD
  void boolean(bool b);
  void integer(long long n);
  // The shortest digits that read back as the same double, in fixed
  // notation with at least one decimal ("10.0", "0.0001") where the
  // point falls within 15 digits of them, else in exponent form ("1e-05",
  // "1.5e+20"); null for a number that is not finite.
  void number(double x);

  // The text written (all of it without a stream; with one, what is not
  // yet handed to it).
  const std::string& text() const { return buffer_; }
  // Hands what is buffered to the stream; false when the stream failed.
  bool flush();
  // Bytes handed to the stream so far.
  long long written() const { return written_; }

 private:
  void item();  // what comes before a value: a comma, a line break
  void close(char bracket);
  void raw(std::string_view s);
  void spill();

  Layout layout_;
  std::FILE* out_;
  std::string buffer_;
  // One entry per open object or array: true once it holds an item.
  std::vector<bool> filled_;
  bool after_key_ = false;
  bool failed_ = false;
  long long written_ = 0;
};

// A double as JsonWriter::number writes it, appended to out.
void append_json_number(std::string* out, double x);
// A text as JsonWriter::text writes it (quoted, escaped), appended to out.
void append_json_string(std::string* out, std::string_view s);

}  // namespace tevhost

#endif
