// The JSON writer (json_write.h).
#include "model/json_write.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/utf8.h"

namespace tevhost {

namespace {

// Buffered text goes to the stream in pieces of about this size.
constexpr std::size_t kSpillAt = 1 << 16;
// Containers this deep write their items one a line in Layout::kLines.
constexpr std::size_t kLineDepth = 2;

}  // namespace

// A number not finite becomes null.
void append_json_number(std::string* out, double v) {
  if (!std::isfinite(v)) {
    *out += "null";
    return;
  }
  // signbit catches -0.0 too, which is written "-0.0".
  if (std::signbit(v)) *out += '-', v = -v;
  if (v == 0) {
    *out += "0.0";
    return;
  }
  // "d.ddde+XX": the shortest digits and the exponent.
  char buf[64];
  // Scientific form with no precision gives the shortest digits that read back as the same double:
  // 1234.5 gives "1.2345e+03".
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  char digits[32];
  int k = 0;
  const char* p = buf;
  for (; p < r.ptr && *p != 'e'; ++p)
    if (*p != '.') digits[k++] = *p;
  int exponent = 0;
  // The exponent follows 'e'; a '+' is skipped, since from_chars takes a '-' but not a '+'.
  std::from_chars(p + 1 + (p[1] == '+'), r.ptr, exponent);
  const int n = exponent + 1;  // the decimal point after n digits
  // n is where the point falls among the k digits: 100 ("1e+02", k 1, n 3) gives "100.0"; 1234.5
  // (k 5, n 4) gives "1234.5"; 0.0001 (n -3) gives "0.0001"; 0.00001 (n -4) gives "1e-05"; 1.5e20
  // (n 21) gives "1.5e+20".
  if (k <= n && n <= 15) {
    out->append(digits, static_cast<std::size_t>(k));
    out->append(static_cast<std::size_t>(n - k), '0');
    *out += ".0";
  } else if (0 < n && n <= 15) {
    out->append(digits, static_cast<std::size_t>(n));
    *out += '.';
    out->append(digits + n, static_cast<std::size_t>(k - n));
  } else if (-4 < n && n <= 0) {
    *out += "0.";
    out->append(static_cast<std::size_t>(-n), '0');
    out->append(digits, static_cast<std::size_t>(k));
  } else {
    *out += digits[0];
    if (k > 1) {
      *out += '.';
      out->append(digits + 1, static_cast<std::size_t>(k - 1));
    }
    char e[16];
    std::snprintf(e, sizeof e, "e%c%02d", n - 1 < 0 ? '-' : '+', std::abs(n - 1));
    *out += e;
  }
}

// With a stream the buffer is spilled near kSpillAt bytes, so room for that and a little more is
// taken once.
JsonWriter::JsonWriter(Layout layout, std::FILE* out) : layout_(layout), out_(out) {
  if (out_) buffer_.reserve(kSpillAt + 256);
}

JsonWriter::~JsonWriter() {
  if (out_) flush();
}

void JsonWriter::raw(std::string_view s) { buffer_.append(s); }

// Called after closes, texts and numbers; below kSpillAt, or with no stream, the text stays
// buffered.
void JsonWriter::spill() {
  if (out_ && buffer_.size() >= kSpillAt) flush();
}

// After one failed write, later buffers are dropped unwritten; the buffer is cleared either way.
bool JsonWriter::flush() {
  if (!out_) return true;
  if (!buffer_.empty() && !failed_) {
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) failed_ = true;
    written_ += static_cast<long long>(buffer_.size());
  }
  buffer_.clear();
  if (!failed_ && std::fflush(out_) != 0) failed_ = true;
  return !failed_;
}

// A member's value follows its colon directly, since key() already placed the separator through
// text().
void JsonWriter::item() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (filled_.empty()) return;
  const bool first = !filled_.back();
  filled_.back() = true;
  // In kLines the members of the top object and the items of containers directly inside it each
  // start a line, indented two blanks per open container.
  if (layout_ == Layout::kLines && filled_.size() <= kLineDepth) {
    buffer_ += first ? "\n" : ",\n";
    buffer_.append(2 * filled_.size(), ' ');
  } else if (!first) {
    buffer_ += layout_ == Layout::kLines ? ", " : ",";
  }
}

// depth is taken before the pop. In kLines, a container at depth two or less closes on its own
// line at its opener's indent: an empty top object is written "{\n}\n".
void JsonWriter::close(char bracket) {
  const std::size_t depth = filled_.size();
  filled_.pop_back();
  if (layout_ == Layout::kLines && depth <= kLineDepth) {
    buffer_ += '\n';
    buffer_.append(2 * (depth - 1), ' ');
  }
  buffer_ += bracket;
  if (layout_ == Layout::kLines && filled_.empty()) buffer_ += '\n';
  spill();
}

void JsonWriter::begin_object() {
  item();
  buffer_ += '{';
  filled_.push_back(false);
}

void JsonWriter::end_object() { close('}'); }

void JsonWriter::begin_array() {
  item();
  buffer_ += '[';
  filled_.push_back(false);
}

void JsonWriter::end_array() { close(']'); }

void JsonWriter::key(std::string_view name) {
  text(name);
  raw(layout_ == Layout::kLines ? ": " : ":");
  after_key_ = true;
}

void JsonWriter::text(std::string_view s) {
  item();
  buffer_ += '"';
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  while (p < end) {
    const unsigned char c = *p;
    // Printable ASCII goes as it is, 0x7F among it.
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      buffer_ += static_cast<char>(c);
      ++p;
      continue;
    }
    if (c >= 0x80) {
      const std::size_t n = utf8_length(p, end);
      if (n == 0) {
        raw("\xEF\xBF\xBD");  // U+FFFD
        ++p;
      } else {
        buffer_.append(reinterpret_cast<const char*>(p), n);
        p += n;
      }
      continue;
    }
    switch (c) {
      case '"':
        raw("\\\"");
        break;
      case '\\':
        raw("\\\\");
        break;
      case '\b':
        raw("\\b");
        break;
      case '\f':
        raw("\\f");
        break;
      case '\n':
        raw("\\n");
        break;
      case '\r':
        raw("\\r");
        break;
      case '\t':
        raw("\\t");
        break;
      default: {
        char u[8];
        std::snprintf(u, sizeof u, "\\u%04x", c);
        raw(u);
      }
    }
    ++p;
  }
  buffer_ += '"';
  spill();
}

void JsonWriter::boolean(bool b) {
  item();
  raw(b ? "true" : "false");
}

void JsonWriter::integer(long long n) {
  item();
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  buffer_.append(buf, static_cast<std::size_t>(r.ptr - buf));
}

void JsonWriter::number(double x) {
  item();
  append_json_number(&buffer_, x);
  spill();
}

// A compact writer without a stream keeps the whole quoted text in its buffer, which is appended.
void append_json_string(std::string* out, std::string_view s) {
  JsonWriter writer(JsonWriter::Layout::kCompact);
  writer.text(s);
  *out += writer.text();
}

}  // namespace tevhost
