/*
 * Implements JsonOut. Output collects in a string buffer that goes to the stream once it holds 64
 * KiB, on flush and on destruction. Every value call first runs separate, which reads the
 * innermost entry of filled_ to place commas; begin and end calls push and pop those entries, so
 * calls must nest like the JSON they build. Texts are checked as UTF-8, and fixed and number
 * refuse values that are not finite.
 */
#include "write/json_out.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace tevimport {

namespace {

// The buffer size that triggers a write; the constructor reserves a little more, so short appends
// past it need no reallocation.
constexpr std::size_t kFlushAt = 1 << 16;

// The length of the UTF-8 sequence at s[i], or 0 when it is not valid
// (overlong forms, surrogates and values beyond U+10FFFF included).
std::size_t utf8_sequence(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  // A continuation byte has the form 10xxxxxx; the index is tested first so that b never reads
  // past the end of s.
  const auto cont = [&](std::size_t k) { return i + k < s.size() && (b(k) & 0xC0) == 0x80; };
  const unsigned c = b(0);
  if (c < 0x80) return 1;
  // Lead bytes 0xC0 and 0xC1 could only start overlong two-byte forms, so they count as invalid.
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if (c == 0xE0 && b(1) < 0xA0) return 0;   // overlong
    if (c == 0xED && b(1) >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if (c == 0xF0 && b(1) < 0x90) return 0;   // overlong
    if (c == 0xF4 && b(1) >= 0x90) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

void check_finite(double x) {
  if (!std::isfinite(x)) throw std::runtime_error("a number of the model is not finite");
}

}  // namespace

int decimals_for_step(double step) {
  if (!(step > 0) || step >= 1) return 0;
  // The 1e-9 keeps an exact power of ten from rounding up: a step of 0.001 gives 3, not 4. A step
  // of 0.002 gives ceil(2.699) = 3, and three places err by at most 0.0005.
  const int d = static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  return d > 15 ? 15 : d;
}

JsonOut::JsonOut(std::FILE* out) : out_(out) { buffer_.reserve(kFlushAt + 256); }

JsonOut::~JsonOut() { flush(); }

void JsonOut::raw(std::string_view s) {
  buffer_.append(s);
  if (buffer_.size() >= kFlushAt) flush();
}

void JsonOut::raw_char(char c) {
  buffer_.push_back(c);
  if (buffer_.size() >= kFlushAt) flush();
}

bool JsonOut::flush() {
  // After a failed write nothing more reaches the stream, but the buffer is still cleared below,
  // so it stays bounded.
  if (!buffer_.empty() && !failed_) {
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) failed_ = true;
    written_ += static_cast<long long>(buffer_.size());
  }
  buffer_.clear();
  if (!failed_ && std::fflush(out_) != 0) failed_ = true;
  return !failed_;
}

void JsonOut::separate() {
  // A value right after a key takes no comma. Otherwise the first item of an open container takes
  // none and each later one takes one; at top level nothing is written.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!filled_.empty()) {
    if (filled_.back()) raw_char(',');
    filled_.back() = true;
  }
}

void JsonOut::begin_object() {
  separate();
  raw_char('{');
  filled_.push_back(false);
}

void JsonOut::end_object() {
  filled_.pop_back();
  raw_char('}');
}

void JsonOut::begin_array() {
  separate();
  raw_char('[');
  filled_.push_back(false);
}

void JsonOut::end_array() {
  filled_.pop_back();
  raw_char(']');
}

void JsonOut::key(std::string_view name) {
  text(name);
  raw_char(':');
  after_key_ = true;
}

void JsonOut::text(std::string_view s) {
  separate();
  raw_char('"');
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = utf8_sequence(s, i);
    if (n == 0) {
      raw("\xEF\xBF\xBD");  // U+FFFD for a byte that starts no valid sequence
      ++i;
      continue;
    }
    // Only the first byte is tested: a multi-byte sequence starts at 0xC2 or above, so it never
    // matches these cases.
    const char c = s[i];
    if (c == '"' || c == '\\') {
      raw_char('\\');
      raw_char(c);
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(c));
      raw(esc);
    } else {
      raw(s.substr(i, n));
    }
    i += n;
  }
  raw_char('"');
}

void JsonOut::boolean(bool b) {
  separate();
  raw(b ? "true" : "false");
}

void JsonOut::integer(long long n) {
  separate();
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  raw(std::string_view(buf, r.ptr - buf));
}

void JsonOut::fixed(double x, int decimals) {
  check_finite(x);
  // Fixed notation would spell out huge numbers digit by digit.
  if (std::fabs(x) >= 1e15) return number(x);
  separate();
  char buf[48];
  // Example: 2.5 at 3 places gives 2.500, trimmed to 2.5; 4.0 gives 4; -0.0001 gives -0.000,
  // trimmed to -0 and written as 0.
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
  char* end = r.ptr;
  if (decimals > 0) {
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
  }
  std::string_view s(buf, end - buf);
  if (s == "-0") s = "0";
  raw(s);
}

void JsonOut::number(double x) {
  check_finite(x);
  separate();
  char buf[48];
  const auto r = std::to_chars(buf, buf + sizeof buf, x);
  std::string_view s(buf, r.ptr - buf);
  if (s == "-0") s = "0";
  raw(s);
}

}  // namespace tevimport
