// The flat JSON reader (json_tree.h): one pass over the text, errors
// worded here with the byte where they showed.
#include "model/json_tree.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/text_util.h"
#include "base/utf8.h"

namespace tevhost {

namespace {

// The four blanks JSON allows between tokens; any other byte, a form feed or a '\0' among them,
// stops the reader where a token is expected.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Either case of hex digit is taken, and -1 for any other byte lets read_hex4 stop at the first
// byte that is not a digit.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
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

// A byte as an error shows it: '}' for a printable one, else its value.
std::string shown(char c) {
  const auto b = static_cast<unsigned char>(c);
  // Printable ASCII is quoted as it stands; anything else is shown by value, so a tab shows as
  // "byte 0x09" and '}' as "'}'".
  if (b >= 0x20 && b < 0x7F) return std::string("'") + c + "'";
  char hex[16];
  std::snprintf(hex, sizeof hex, "byte 0x%02X", b);
  return hex;
}

// Reads the text as a state machine with a stack of open containers (open_) in place of recursion,
// so deep nesting uses heap, not the call stack. Nodes are appended in text order, each container
// before what it holds, and a container's `end` is set when it closes.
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
    // A UTF-8 byte order mark (EF BB BF) in front is skipped; node offsets still count from the
    // first byte of the text.
    if (end_ - p_ >= 3 && static_cast<unsigned char>(p_[0]) == 0xEF &&
        static_cast<unsigned char>(p_[1]) == 0xBB && static_cast<unsigned char>(p_[2]) == 0xBF)
      p_ += 3;
    // kValueOrClose follows '[' and kKeyOrClose follows '{', so an empty container may close at
    // once; kValue and kKey follow a ',' or ':' and demand a value or a name; kAfter follows a
    // complete value.
    enum { kValue, kValueOrClose, kKey, kKeyOrClose, kAfter } state = kValue;
    // The next byte past which progress is told. Without a callback, or with no more than
    // kReportEvery bytes to read, it is end_, which p_ never passes, so no call is made.
    const char* report = progress_ && end_ - p_ > kReportEvery ? p_ + kReportEvery : end_;
    for (;;) {
      while (p_ < end_ && is_blank(*p_)) ++p_;
      if (p_ > report) {
        progress_(static_cast<double>(p_ - begin_) / static_cast<double>(end_ - begin_));
        report = end_ - p_ > kReportEvery ? p_ + kReportEvery : end_;
      }
      // Once the top-level value is complete only blanks may remain: "[1] x" is refused at 'x'
      // with "expected end of input".
      if (state == kAfter && open_.empty()) return p_ == end_ || syntax("value", "expected end of input");
      const char c = p_ < end_ ? *p_ : '\0';
      switch (state) {
        case kValueOrClose:
          // ']' right after '[' closes the array before any count is raised, so "[]" has count 0.
          if (c == ']' && p_ < end_) {
            if (!close()) return false;
            state = kAfter;
            continue;
          }
          state = kValue;
          [[fallthrough]];
        case kValue: {
          if (p_ == end_) return syntax("value", "expected '[', '{', or a literal");
          // An array's count is raised as each element starts, before it is read, so path() can
          // name the element being read as count - 1.
          if (!open_.empty() && nodes_[open_.back().node].type == JsonTree::Type::kArray)
            ++nodes_[open_.back().node].count;
          if (c == '{' || c == '[') {
            open_.push_back({add(c == '{' ? JsonTree::Type::kObject : JsonTree::Type::kArray), 0});
            ++p_;
            state = c == '{' ? kKeyOrClose : kValueOrClose;
            continue;
          }
          if (!scalar()) return false;
          state = kAfter;
          continue;
        }
        case kKeyOrClose:
          if (c == '}' && p_ < end_) {
            if (!close()) return false;
            state = kAfter;
            continue;
          }
          [[fallthrough]];
        case kKey:
          if (p_ == end_ || c != '"') return syntax("object key", "expected string literal");
          // The name about to be read becomes the node at nodes_.size(); path() and the check for
          // twice-named members take it from key.
          open_.back().key = static_cast<std::uint32_t>(nodes_.size());
          if (!string("object key")) return false;
          // An object's count is its number of members, raised once its name has been read.
          ++nodes_[open_.back().node].count;
          while (p_ < end_ && is_blank(*p_)) ++p_;
          if (p_ == end_ || *p_ != ':') return syntax("object separator", "expected ':'");
          ++p_;
          state = kValue;
          continue;
        case kAfter: {
          // open_ is not empty here: a complete top-level value returned above.
          const bool array = nodes_[open_.back().node].type == JsonTree::Type::kArray;
          if (p_ < end_ && c == ',') {
            ++p_;
            // After ',' a value or a name is required, so "[1,]" is refused as "unexpected ']';
            // expected '[', '{', or a literal" and {"a":1,} as "expected string literal".
            state = array ? kValue : kKey;
          } else if (p_ < end_ && c == (array ? ']' : '}')) {
            if (!close()) return false;
          } else {
            return array ? syntax("array", "expected ']'") : syntax("object", "expected '}'");
          }
          continue;
        }
      }
    }
  }

  JsonSyntax& error() { return error_; }

 private:
  // An open array or object: its node and, for an object, the node of
  // the name of the member being read.
  struct Open {
    std::uint32_t node;
    std::uint32_t key;
  };

  // `at` is the byte at p_; `end` = index + 1 is right for a scalar, and close() overwrites it for
  // a container.
  std::uint32_t add(JsonTree::Type type) {
    JsonTree::Node n{};
    n.type = type;
    n.at = static_cast<std::uint32_t>(p_ - begin_);
    nodes_.push_back(n);
    const auto index = static_cast<std::uint32_t>(nodes_.size() - 1);
    nodes_.back().end = index + 1;
    return index;
  }
  bool close() {
    ++p_;
    const std::uint32_t index = open_.back().node;
    // One past the last node inside, so next() skips a whole container in one step.
    nodes_[index].end = static_cast<std::uint32_t>(nodes_.size());
    // Names are compared only when the object closes and all are in. On refusal the object is left
    // open, so path() still ends inside it.
    if (nodes_[index].type == JsonTree::Type::kObject && !names_differ(index)) return false;
    open_.pop_back();
    return true;
  }

  // False (and the error) when a name stands twice among the members of
  // the object; the later one is named.
  bool names_differ(std::uint32_t object) {
    const std::uint32_t count = nodes_[object].count;
    // With fewer than two members no name can repeat.
    if (count < 2) return true;
    auto name = [&](std::uint32_t k) {
      return std::string_view(texts_.data() + nodes_[k].text, nodes_[k].count);
    };
    names_.clear();
    // Each member is a name node k and its value at k + 1, whose end is the next name. For
    // {"a":[1,2],"b":3}: object 0, "a" at 1, array at 2 ending at 5, so "b" is at 5.
    for (std::uint32_t k = object + 1, i = 0; i < count; ++i, k = nodes_[k + 1].end) names_.push_back(k);
    // Objects of a few members, the most of them, are compared pair by
    // pair; larger ones sorted by name.
    if (count <= 8) {
      // At most eight members means at most 28 comparisons; names_[j] with j < i is the earlier
      // one.
      for (size_t i = 1; i < names_.size(); ++i)
        for (size_t j = 0; j < i; ++j)
          if (name(names_[i]) == name(names_[j])) return twice(names_[j], names_[i]);
      return true;
    }
    // Larger objects are sorted by name; the stable sort keeps equal names in file order, so each
    // repeated pair stands side by side, the earlier node first.
    std::stable_sort(names_.begin(), names_.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return name(a) < name(b); });
    for (size_t i = 1; i < names_.size(); ++i)
      if (name(names_[i - 1]) == name(names_[i]))
        return twice(std::min(names_[i - 1], names_[i]), std::max(names_[i - 1], names_[i]));
    return true;
  }
  bool twice(std::uint32_t first, std::uint32_t second) {
    open_.back().key = second;
    const std::string first_at = json_line_column({begin_, static_cast<size_t>(end_ - begin_)}, nodes_[first].at);
    const std::string_view name(texts_.data() + nodes_[second].text, nodes_[second].count);
    return refuse(nodes_[second].at, "the member " + quoted(name) + " is given twice (first at " + first_at + ")");
  }

  // The path of the value being read: "edges[2].to[0]".
  std::string path() const {
    std::string text;
    for (const Open& o : open_) {
      const JsonTree::Node& n = nodes_[o.node];
      if (n.type == JsonTree::Type::kArray) {
        // count was raised when the element started, hence count - 1; an array with no element yet
        // shows [0].
        text += "[" + std::to_string(n.count == 0 ? 0 : n.count - 1) + "]";
      } else {
        if (!text.empty()) text += '.';
        // For an object, its name being read; no dot goes before the first step.
        text.append(texts_, nodes_[o.key].text, nodes_[o.key].count);
      }
    }
    return text;
  }

  // A text that is not JSON: what was being read, what came, and what
  // was expected ("syntax error while parsing object key - unexpected
  // '}'; expected string literal").
  bool syntax(const char* reading, const std::string& expected) {
    // The byte where the text went wrong is the one at p_, the byte that came in place of what was
    // expected.
    error_.at = static_cast<size_t>(p_ - begin_);
    error_.syntax = true;
    error_.text = std::string("syntax error while parsing ") + reading + " - unexpected " +
                  (p_ == end_ ? std::string("end of input") : shown(*p_)) + "; " + expected;
    return false;
  }
  // A text that is not JSON for a fault of its own at byte `at`.
  bool invalid(const char* at, const char* reading, const std::string& what) {
    // Unlike syntax(), the place is given by the caller: the byte where the bad literal, number or
    // string ends.
    error_.at = static_cast<size_t>(at - begin_);
    error_.syntax = true;
    error_.text = std::string("syntax error while parsing ") + reading + " - " + what;
    return false;
  }
  // JSON that the host does not take, at the path of the value.
  bool refuse(size_t at, std::string text) {
    // Only for JSON the host does not take (a number beyond a double, a name given twice);
    // `syntax` cleared and the path of the value recorded.
    error_.at = at;
    error_.syntax = false;
    error_.path = path();
    error_.text = std::move(text);
    return false;
  }

  bool scalar() {
    const char c = *p_;
    if (c == '"') return string("value");
    if (c == '-' || is_digit(c)) return number();
    if (c == 't' || c == 'f' || c == 'n') {
      // The literal is chosen by its first byte, then matched letter by letter.
      const std::string_view w = c == 't' ? "true" : c == 'f' ? "false" : "null";
      size_t k = 0;
      while (k < w.size() && p_ + k < end_ && p_[k] == w[k]) ++k;
      if (k < w.size()) {
        // stop is the first byte that differs, or the last byte of the text if it ran out: "fals,"
        // gives last read 'fals,', and "nul" at the end gives 'nul'.
        const char* stop = p_ + k < end_ ? p_ + k : end_ - 1;
        return invalid(stop, "value",
                       "invalid literal; last read: '" + std::string(p_, static_cast<size_t>(stop - p_ + 1)) + "'");
      }
      const std::uint32_t i = add(c == 'n' ? JsonTree::Type::kNull : JsonTree::Type::kBoolean);
      // Set for null too, where it is always false.
      nodes_[i].boolean = c == 't';
      p_ += w.size();
      return true;
    }
    // Any other byte cannot start a value: "+1" and 'a' are refused here.
    return syntax("value", "expected '[', '{', or a literal");
  }

  bool string(const char* reading) {
    const char* open = p_;
    ++p_;  // the opening quote
    const std::uint32_t i = add(JsonTree::Type::kString);
    // add() ran after the opening quote was skipped; the node's `at` is moved back onto the quote.
    nodes_[i].at = static_cast<std::uint32_t>(open - begin_);
    // The decoded bytes go onto the shared texts_; the node gets their offset and length once the
    // closing quote is found.
    const size_t start = texts_.size();
    for (;;) {
      // A run of plain bytes at once.
      const char* run = p_;
      // Printable ASCII other than '"' and '\\' is copied in one append per run, not byte by byte.
      while (p_ < end_) {
        const auto b = static_cast<unsigned char>(*p_);
        if (b == '"' || b == '\\' || b < 0x20 || b >= 0x80) break;
        ++p_;
      }
      texts_.append(run, static_cast<size_t>(p_ - run));
      if (p_ == end_) return invalid(p_, reading, "invalid string: missing closing quote");
      const auto b = static_cast<unsigned char>(*p_);
      if (b == '"') {
        ++p_;
        break;
      }
      if (b < 0x20) return invalid(p_, reading, "invalid string: the control character " + shown(*p_) + " must be escaped");
      if (b >= 0x80) {
        // A multibyte character is checked whole; utf8_length returns 0 for an ill-formed one,
        // which is refused at its first byte.
        const size_t n = utf8_length(reinterpret_cast<const unsigned char*>(p_),
                                     reinterpret_cast<const unsigned char*>(end_));
        if (n == 0) return invalid(p_, reading, "invalid string: ill-formed UTF-8 at " + shown(*p_));
        texts_.append(p_, n);
        p_ += n;
        continue;
      }
      // An escape.
      if (end_ - p_ < 2) return invalid(p_, reading, "invalid string: missing closing quote");
      const char e = p_[1];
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
          int code = read_hex4(p_ + 2, end_);
          if (code < 0) return invalid(p_, reading, "invalid string: '\\u' must be followed by 4 hex digits");
          if (code >= 0xDC00 && code <= 0xDFFF)
            return invalid(p_, reading, "invalid string: a second half of a surrogate pair stands alone");
          if (code >= 0xD800 && code <= 0xDBFF) {
            const int low = end_ - p_ >= 12 && p_[6] == '\\' && p_[7] == 'u' ? read_hex4(p_ + 8, end_) : -1;
            if (low < 0xDC00 || low > 0xDFFF)
              return invalid(p_, reading, "invalid string: a first half of a surrogate pair stands alone");
            p_ += 6;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          p_ += 4;
          append_utf8(&texts_, static_cast<unsigned>(code));
          break;
        }
        default:
          return invalid(p_, reading, "invalid string: the escape '\\" + std::string(1, e) + "' is not one of JSON's");
      }
      // The backslash and the escape letter.
      p_ += 2;
    }
    nodes_[i].text = static_cast<std::uint32_t>(start);
    nodes_[i].count = static_cast<std::uint32_t>(texts_.size() - start);
    return true;
  }

  bool number() {
    const char* start = p_;
    auto bad_number = [&](const char* why) {
      const char* stop = p_ < end_ ? p_ : end_ - 1;
      return invalid(stop, "value",
                     std::string("invalid number; ") + why + "; last read: '" +
                         std::string(start, static_cast<size_t>(stop - start + 1)) + "'");
    };
    // The grammar of RFC 8259: '-', then one '0' or a run of digits, then a fraction and an
    // exponent, each optional. "01" reads 0 and then stops at '1', which the state after the value
    // refuses.
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_ || !is_digit(*p_)) return bad_number("expected a digit after '-'");
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ < end_ && is_digit(*p_)) ++p_;
    }
    bool whole = true;
    if (p_ < end_ && *p_ == '.') {
      whole = false;
      ++p_;
      if (p_ == end_ || !is_digit(*p_)) return bad_number("expected a digit after '.'");
      while (p_ < end_ && is_digit(*p_)) ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      whole = false;
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !is_digit(*p_)) return bad_number("expected a digit in the exponent");
      while (p_ < end_ && is_digit(*p_)) ++p_;
    }
    const char* stop = p_;
    // add() records p_, so it is put back on the number's first byte before any node is added.
    p_ = start;  // a number's node starts at its first byte
    // "42" becomes kUnsigned, "-7" kInteger, "-0" kInteger 0, "1.0" kFloat; "18446744073709551616"
    // (2^64) fails the unsigned read and falls to the double below.
    if (whole) {
      // Whole numbers that fit 64 bits stay whole; larger ones are read
      // as doubles.
      if (negative) {
        std::int64_t v = 0;
        auto r = std::from_chars(start, stop, v);
        if (r.ec == std::errc() && r.ptr == stop) {
          nodes_[add(JsonTree::Type::kInteger)].integer = v;
          p_ = stop;
          return true;
        }
      } else {
        std::uint64_t v = 0;
        auto r = std::from_chars(start, stop, v);
        if (r.ec == std::errc() && r.ptr == stop) {
          nodes_[add(JsonTree::Type::kUnsigned)].unsigned_ = v;
          p_ = stop;
          return true;
        }
      }
    }
    double d = 0;
    auto r = std::from_chars(start, stop, d);
    // from_chars gives out of range both above and below a double's range; strtod tells the two
    // apart: "1e400" is infinite and refused, "1e-400" is read as 0.
    if (r.ec == std::errc::result_out_of_range) {
      // Beyond a double's range: too large is refused; too small is read
      // as what it comes nearest to (0, or a tiny number).
      const std::string token(start, stop);
      d = std::strtod(token.c_str(), nullptr);
      if (!std::isfinite(d))
        return refuse(static_cast<size_t>(start - begin_), "the number '" + token + "' is out of range");
    }
    nodes_[add(JsonTree::Type::kFloat)].number = d;
    p_ = stop;
    return true;
  }

  // Progress is told after every so many bytes.
  static constexpr std::ptrdiff_t kReportEvery = 1 << 20;

  const char* begin_;
  const char* p_;
  const char* end_;
  std::vector<JsonTree::Node>& nodes_;
  std::string& texts_;
  // A reference to the caller's function, used only while parse() runs.
  const std::function<void(double)>& progress_;
  std::vector<Open> open_;
  // Reused by each object's check for twice-named members, so that closing an object allocates
  // nothing.
  std::vector<std::uint32_t> names_;
  JsonSyntax error_;
};

}  // namespace

// The tree is rebuilt from nothing. On refusal it is emptied, so no partial nodes stay behind, and
// the error is handed out only when a place for it is given.
bool JsonTree::parse(std::string_view text, JsonSyntax* error, const std::function<void(double)>& progress) {
  nodes_.clear();
  texts_.clear();
  // About one value for every six bytes of a model file.
  nodes_.reserve(text.size() / 6 + 16);
  Parser parser(text, &nodes_, &texts_, progress);
  const bool ok = parser.run();
  if (!ok) {
    if (error) *error = std::move(parser.error());
    nodes_.clear();
    texts_.clear();
  }
  return ok;
}

std::string json_line_column(std::string_view text, std::size_t at) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < at && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace tevhost
