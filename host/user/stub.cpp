/*
 * Turns the words of a "stub" step into a Stub and back into words, and describes a stub's writes
 * for transcripts. parse_stub_words checks each word with the small helpers (whole, real, is_name,
 * argument_place) and holds the values to kMaxStubOffset and kMaxStubValues. place and values_text
 * give the text that both stub_words and describe_write build on, so the words and the transcript
 * name places and values alike.
 */
#include "user/stub.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tevhost {

namespace {

// The expected form, added to the errors about the step's overall shape.
constexpr std::string_view kForm = "expected stub NAME STATUS [argN[+OFFSET] int|double VALUE...]...";

// The whole text must be one base-10 number within [low, high]: from_chars takes a leading '-' but
// no '+' or blanks, and p == end refuses trailing text such as "12x".
bool whole(std::string_view text, long long low, long long high, long long* value) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, *value);
  return ec == std::errc() && p == end && *value >= low && *value <= high;
}

bool real(std::string_view text, double* value) {
  // strtod needs a NUL-terminated string, hence the copy; empty text, trailing text, a range error
  // and inf or nan are all refused.
  const std::string s(text);
  char* end = nullptr;
  errno = 0;
  *value = std::strtod(s.c_str(), &end);
  return !s.empty() && *end == '\0' && errno == 0 && std::isfinite(*value);
}

bool is_name(std::string_view text) {
  // An identifier of ASCII letters, digits and '_' that does not start with a digit.
  if (text.empty() || (text[0] >= '0' && text[0] <= '9')) return false;
  for (char c : text)
    if (!(c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
      return false;
  return true;
}

// "arg3" or "arg3+8".
bool argument_place(std::string_view word, int* arg, int* at) {
  if (word.substr(0, 3) != "arg") return false;
  word.remove_prefix(3);
  long long n = 0, offset = 0;
  size_t plus = word.find('+');
  // With no '+', substr(0, npos) is the whole rest, so "arg3" gives arg 3 at 0 and "arg3+8" gives
  // arg 3 at 8; "arg" and "arg+8" fail on the empty number.
  if (!whole(word.substr(0, plus), 1, 64, &n)) return false;
  if (plus != std::string_view::npos && !whole(word.substr(plus + 1), 0, kMaxStubOffset, &offset))
    return false;
  *arg = static_cast<int>(n);
  *at = static_cast<int>(offset);
  return true;
}

std::string number(double d) {
  char buf[32];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, d);
  // The shortest text that reads back as the same double; an empty string if to_chars fails.
  return std::string(buf, ec == std::errc() ? p : buf);
}

// " 1 2 3" (separator " ") or " 1, 2, 3" (separator ", ").
std::string values_text(const StubWrite& w, const char* separator) {
  std::string text;
  // The first value gets a leading space, later ones the separator: ints 1, 2, 3 with ", " give "
  // 1, 2, 3".
  auto add = [&](const std::string& value) { text += (text.empty() ? " " : separator) + value; };
  switch (w.kind) {
    case StubWrite::Kind::kInt:
      // Ints are kept as uint32 but shown signed, so 4294967295 comes out as -1.
      for (std::uint32_t v : w.ints) add(std::to_string(static_cast<std::int32_t>(v)));
      break;
    case StubWrite::Kind::kDouble:
      for (double v : w.doubles) add(number(v));
      break;
    case StubWrite::Kind::kBlock:
      break;
  }
  return text;
}

std::string place(const StubWrite& w) {
  std::string text = w.arg > 0 ? "arg" + std::to_string(w.arg) : std::string();
  // Inside a block (arg 0) the offset is always shown, even "+0"; otherwise only when nonzero:
  // arg2 at 0 is "arg2", arg3 at 8 is "arg3+8".
  if (w.at != 0 || w.arg == 0) text += "+" + std::to_string(w.at);
  return text;
}

std::string describe_write(const StubWrite& w) {
  std::string text = place(w) + ": ";
  switch (w.kind) {
    case StubWrite::Kind::kInt:
      return text + (w.ints.size() == 1 ? "int" : "ints") + values_text(w, ", ");
    case StubWrite::Kind::kDouble:
      return text + (w.doubles.size() == 1 ? "double" : "doubles") + values_text(w, ", ");
    case StubWrite::Kind::kBlock:
      // Recurses into the block's own writes through describe_writes.
      return text + "block {" + describe_writes(w.block) + "}";
  }
  return text;
}

}  // namespace

int StubWrite::bytes() const {
  switch (kind) {
    case Kind::kInt:
      return 4 * static_cast<int>(ints.size());
    case Kind::kDouble:
      return 8 * static_cast<int>(doubles.size());
    case Kind::kBlock:
      return 4;
  }
  return 0;
}

bool parse_stub_words(const std::vector<std::string_view>& words, Stub* stub, std::string* error) {
  *stub = Stub{};
  // Each error return sets *error and yields false through the comma operator.
  if (words.size() < 2) return *error = "too few words for stub; " + std::string(kForm), false;
  if (!is_name(words[0]))
    return *error = "stub: " + std::string(words[0]) + " is not a function name; " + std::string(kForm),
           false;
  stub->name = words[0];
  long long status = 0;
  if (!whole(words[1], INT32_MIN, INT32_MAX, &status))
    return *error = "stub: the status must be a whole number, not " + std::string(words[1]), false;
  stub->status = static_cast<int>(status);
  // Each round reads one group, a place word, then "int" or "double", then values up to the next
  // word that starts with "arg" or the end; i advances inside the round.
  for (size_t i = 2; i < words.size();) {
    StubWrite w;
    if (!argument_place(words[i], &w.arg, &w.at))
      return *error = "stub: expected argN or argN+OFFSET (N from 1 to 64, OFFSET up to " +
                      std::to_string(kMaxStubOffset) + "), not " + std::string(words[i]),
             false;
    // The pre-increment moves i to the kind word, so words[i - 1] is the place word the message
    // names.
    if (++i == words.size() || (words[i] != "int" && words[i] != "double"))
      return *error = "stub: expected int or double after " + std::string(words[i - 1]), false;
    w.kind = words[i] == "int" ? StubWrite::Kind::kInt : StubWrite::Kind::kDouble;
    for (++i; i < words.size() && words[i].substr(0, 3) != "arg"; ++i) {
      // Checked before each value is added, so the 1025th value at one place fails.
      if (w.ints.size() + w.doubles.size() == kMaxStubValues)
        return *error = "stub: more than " + std::to_string(kMaxStubValues) + " values at one place", false;
      long long n = 0;
      double d = 0;
      // From INT32_MIN to UINT32_MAX, so signed and unsigned spellings both fit: -1 and 4294967295
      // are stored as the same 32-bit value.
      if (w.kind == StubWrite::Kind::kInt && whole(words[i], INT32_MIN, UINT32_MAX, &n))
        w.ints.push_back(static_cast<std::uint32_t>(n));
      else if (w.kind == StubWrite::Kind::kDouble && real(words[i], &d))
        w.doubles.push_back(d);
      else
        return *error = "stub: " + std::string(words[i]) + " is not " +
                        (w.kind == StubWrite::Kind::kInt ? "a 32-bit whole number" : "a finite number"),
               false;
    }
    // A place with no values, as in "arg2 int arg3 ...", is refused.
    if (w.ints.empty() && w.doubles.empty()) return *error = "stub: no values for " + place(w), false;
    stub->writes.push_back(std::move(w));
  }
  return true;
}

// For int and double writes these are the words parse_stub_words reads back; "block" has no values
// and does not parse.
std::string stub_words(const Stub& stub) {
  std::string text = stub.name + " " + std::to_string(stub.status);
  for (const StubWrite& w : stub.writes) {
    text += " " + place(w) + " ";
    if (w.kind == StubWrite::Kind::kBlock)
      text += "block";
    else
      text += (w.kind == StubWrite::Kind::kInt ? "int" : "double") + values_text(w, " ");
  }
  return text;
}

std::string describe_writes(const std::vector<StubWrite>& writes) {
  std::string text;
  // Writes are joined with "; ", with nothing before the first.
  for (const StubWrite& w : writes) text += (text.empty() ? "" : "; ") + describe_write(w);
  return text;
}

}  // namespace tevhost
