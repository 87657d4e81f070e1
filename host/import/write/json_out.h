// Compact JSON onto a stdio stream: no white space, numbers only as precise
// as their kind needs, texts always valid UTF-8. Commas are placed by the
// writer, so a caller only opens, fills and closes.
#ifndef TEVIMPORT_JSON_OUT_H
#define TEVIMPORT_JSON_OUT_H

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tevimport {

class JsonOut {
 public:
  explicit JsonOut(std::FILE* out);
  ~JsonOut();
  JsonOut(const JsonOut&) = delete;
  JsonOut& operator=(const JsonOut&) = delete;

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // The name of the next member of the open object.
  void key(std::string_view name);

  void text(std::string_view s);  // invalid UTF-8 becomes U+FFFD
  void boolean(bool b);
  void integer(long long n);
  // Rounded to `decimals` places, trailing zeros dropped: for lengths, whose
  // precision follows from the model's tolerance.
  void fixed(double x, int decimals);
  // The shortest text that reads back as the same double: for angles,
  // knots, weights and parameters.
  void number(double x);

  // Hands what is buffered to the stream; false when the stream failed.
  bool flush();
  // Bytes handed to the stream so far.
  long long written() const { return written_; }

 private:
  void separate();
  void raw(std::string_view s);
  void raw_char(char c);

  std::FILE* out_;
  std::string buffer_;
  // One entry per open object or array: true once it holds an item.
  std::vector<bool> filled_;
  bool after_key_ = false;
  bool failed_ = false;
  long long written_ = 0;
};

// The number of decimal places that keeps a length within step / 2 of its
// value: 3 for a step of 0.001, 0 for a step of 1 or more.
int decimals_for_step(double step);

}  // namespace tevimport

#endif
