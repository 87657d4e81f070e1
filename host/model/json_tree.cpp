#include "model/json_tree.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tevhost {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void append_utf8(std::string* out, unsigned code) {
  if (code < 0x80) {
    *out += static_cast<char>(code);
  } else if (code < 0x800) {
    *out += static_cast<char>(0xC0 | (code >> 6));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out += static_cast<char>(0xE0 | (code >> 12));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (code >> 18));
    *out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The length of the well-formed UTF-8 sequence at p (before end), or 0:
// no overlong forms, no surrogates, nothing above U+10FFFF.
size_t utf8_length(const unsigned char* p, const unsigned char* end) {
  auto in = [&](size_t i, unsigned low, unsigned high) { return p + i < end && p[i] >= low && p[i] <= high; };
  const unsigned c = p[0];
  if (c >= 0xC2 && c <= 0xDF) return in(1, 0x80, 0xBF) ? 2 : 0;
  if (c == 0xE0) return in(1, 0xA0, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
  if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
    return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
  if (c == 0xED) return in(1, 0x80, 0x9F) && in(2, 0x80, 0xBF) ? 3 : 0;
  if (c == 0xF0) return in(1, 0x90, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
  if (c >= 0xF1 && c <= 0xF3) return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
  if (c == 0xF4) return in(1, 0x80, 0x8F) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
  return 0;
}

// Reads the four hex digits of a \u escape at p; -1 when they are not.
int read_hex4(const char* p, const char* end) {
  if (end - p < 4) return -1;
  int v = 0;
  for (int i = 0; i < 4; ++i) {
    const int h = hex_value(p[i]);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

class Parser {
 public:
  Parser(std::string_view text, std::vector<JsonTree::Node>* nodes, std::string* texts,
         const std::function<void(double)>& progress)
      : begin_(text.data()),
        p_(text.data()),
        end_(text.data() + text.size()),
        nodes_(*nodes),
        texts_(*texts),
        progress_(progress) {}

  bool run() {
    if (end_ - p_ >= 3 && static_cast<unsigned char>(p_[0]) == 0xEF &&
        static_cast<unsigned char>(p_[1]) == 0xBB && static_cast<unsigned char>(p_[2]) == 0xBF)
      p_ += 3;
    enum { kValue, kValueOrClose, kKey, kKeyOrClose, kAfter } state = kValue;
    std::vector<std::uint32_t> open;
    const char* report = progress_ && end_ - p_ > kReportEvery ? p_ + kReportEvery : end_;
    for (;;) {
      while (p_ < end_ && is_blank(*p_)) ++p_;
      if (p_ > report) {
        progress_(static_cast<double>(p_ - begin_) / static_cast<double>(end_ - begin_));
        report = end_ - p_ > kReportEvery ? p_ + kReportEvery : end_;
      }
      if (state == kAfter && open.empty()) return p_ == end_;
      if (p_ == end_) return false;
      const char c = *p_;
      switch (state) {
        case kValueOrClose:
          if (c == ']') {
            close(&open);
            state = kAfter;
            continue;
          }
          state = kValue;
          [[fallthrough]];
        case kValue: {
          if (!open.empty() && nodes_[open.back()].type == JsonTree::Type::kArray)
            ++nodes_[open.back()].count;
          if (c == '{' || c == '[') {
            open.push_back(add(c == '{' ? JsonTree::Type::kObject : JsonTree::Type::kArray));
            ++p_;
            state = c == '{' ? kKeyOrClose : kValueOrClose;
            continue;
          }
          if (!scalar()) return false;
          state = kAfter;
          continue;
        }
        case kKeyOrClose:
          if (c == '}') {
            close(&open);
            state = kAfter;
            continue;
          }
          [[fallthrough]];
        case kKey:
          if (c != '"' || !string()) return false;
          ++nodes_[open.back()].count;
          while (p_ < end_ && is_blank(*p_)) ++p_;
          if (p_ == end_ || *p_ != ':') return false;
          ++p_;
          state = kValue;
          continue;
        case kAfter: {
          const bool array = nodes_[open.back()].type == JsonTree::Type::kArray;
          if (c == ',') {
            ++p_;
            state = array ? kValue : kKey;
          } else if (c == (array ? ']' : '}')) {
            close(&open);
          } else {
            return false;
          }
          continue;
        }
      }
    }
  }

  size_t at() const { return static_cast<size_t>(p_ - begin_); }

 private:
  std::uint32_t add(JsonTree::Type type) {
    JsonTree::Node n{};
    n.type = type;
    nodes_.push_back(n);
    const auto index = static_cast<std::uint32_t>(nodes_.size() - 1);
    nodes_.back().end = index + 1;
    return index;
  }
  void close(std::vector<std::uint32_t>* open) {
    ++p_;
    nodes_[open->back()].end = static_cast<std::uint32_t>(nodes_.size());
    open->pop_back();
  }

  bool scalar() {
    const char c = *p_;
    if (c == '"') return string();
    if (c == '-' || is_digit(c)) return number();
    for (const char* word : {"true", "false", "null"}) {
      const std::string_view w(word);
      if (static_cast<size_t>(end_ - p_) >= w.size() && std::string_view(p_, w.size()) == w) {
        const std::uint32_t i = add(w[0] == 'n' ? JsonTree::Type::kNull : JsonTree::Type::kBoolean);
        nodes_[i].boolean = w[0] == 't';
        p_ += w.size();
        return true;
      }
    }
    return false;
  }

  bool string() {
    ++p_;  // the opening quote
    const std::uint32_t i = add(JsonTree::Type::kString);
    const size_t start = texts_.size();
    for (;;) {
      // A run of plain bytes at once.
      const char* run = p_;
      while (p_ < end_) {
        const auto b = static_cast<unsigned char>(*p_);
        if (b == '"' || b == '\\' || b < 0x20 || b >= 0x80) break;
        ++p_;
      }
      texts_.append(run, static_cast<size_t>(p_ - run));
      if (p_ == end_) return false;
      const auto b = static_cast<unsigned char>(*p_);
      if (b == '"') {
        ++p_;
        break;
      }
      if (b < 0x20) return false;
      if (b >= 0x80) {
        const size_t n = utf8_length(reinterpret_cast<const unsigned char*>(p_),
                                     reinterpret_cast<const unsigned char*>(end_));
        if (n == 0) return false;
        texts_.append(p_, n);
        p_ += n;
        continue;
      }
      // An escape.
      if (end_ - p_ < 2) return false;
      const char e = p_[1];
      p_ += 2;
      switch (e) {
        case '"':
        case '\\':
        case '/':
          texts_ += e;
          break;
        case 'b':
          texts_ += '\b';
          break;
        case 'f':
          texts_ += '\f';
          break;
        case 'n':
          texts_ += '\n';
          break;
        case 'r':
          texts_ += '\r';
          break;
        case 't':
          texts_ += '\t';
          break;
        case 'u': {
          int code = read_hex4(p_, end_);
          if (code < 0) return false;
          p_ += 4;
          if (code >= 0xDC00 && code <= 0xDFFF) return false;  // a second half alone
          if (code >= 0xD800 && code <= 0xDBFF) {
            if (end_ - p_ < 6 || p_[0] != '\\' || p_[1] != 'u') return false;
            const int low = read_hex4(p_ + 2, end_);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            p_ += 6;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          append_utf8(&texts_, static_cast<unsigned>(code));
          break;
        }
        default:
          return false;
      }
    }
    nodes_[i].text = static_cast<std::uint32_t>(start);
    nodes_[i].count = static_cast<std::uint32_t>(texts_.size() - start);
    return true;
  }

  bool number() {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_ || !is_digit(*p_)) return false;
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ < end_ && is_digit(*p_)) ++p_;
    }
    bool whole = true;
    if (p_ < end_ && *p_ == '.') {
      whole = false;
      ++p_;
      if (p_ == end_ || !is_digit(*p_)) return false;
      while (p_ < end_ && is_digit(*p_)) ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      whole = false;
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !is_digit(*p_)) return false;
      while (p_ < end_ && is_digit(*p_)) ++p_;
    }
    if (whole) {
      // Whole numbers that fit 64 bits stay whole; larger ones are read
      // as doubles.
      if (negative) {
        std::int64_t v = 0;
        auto r = std::from_chars(start, p_, v);
        if (r.ec == std::errc() && r.ptr == p_) {
          nodes_[add(JsonTree::Type::kInteger)].integer = v;
          return true;
        }
      } else {
        std::uint64_t v = 0;
        auto r = std::from_chars(start, p_, v);
        if (r.ec == std::errc() && r.ptr == p_) {
          nodes_[add(JsonTree::Type::kUnsigned)].unsigned_ = v;
          return true;
        }
      }
    }
    double d = 0;
    auto r = std::from_chars(start, p_, d);
    if (r.ec == std::errc::result_out_of_range) {
      // Beyond a double's range: too large is refused; too small is read
      // as what it comes nearest to (0, or a tiny number).
      const std::string token(start, p_);
      d = std::strtod(token.c_str(), nullptr);
      if (!std::isfinite(d)) {
        p_ = start;
        return false;
      }
    } else if (r.ec != std::errc() || r.ptr != p_) {
      return false;
    }
    nodes_[add(JsonTree::Type::kFloat)].number = d;
    return true;
  }

  // Progress is told after every so many bytes.
  static constexpr std::ptrdiff_t kReportEvery = 1 << 20;

  const char* begin_;
  const char* p_;
  const char* end_;
  std::vector<JsonTree::Node>& nodes_;
  std::string& texts_;
  const std::function<void(double)>& progress_;
};

}  // namespace

bool JsonTree::parse(std::string_view text, size_t* failed_at, const std::function<void(double)>& progress) {
  nodes_.clear();
  texts_.clear();
  // About one value for every six bytes of a model file.
  nodes_.reserve(text.size() / 6 + 16);
  Parser parser(text, &nodes_, &texts_, progress);
  const bool ok = parser.run();
  if (!ok) {
    if (failed_at) *failed_at = parser.at();
    nodes_.clear();
    texts_.clear();
  }
  return ok;
}

}  // namespace tevhost
