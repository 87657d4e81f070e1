// Message files read into keyed texts, and message texts read into their
// pieces and numbers printed as the pieces ask.
#include "user/message_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/text_file.h"
#include "base/text_util.h"
#include "tev/tev_base.h"

namespace tevhost {

MessageFile parse_message_file(std::string_view text, std::string_view file_name) {
  MessageFile file;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark
  for_each_line(text, [&](int line_number, std::string_view raw) {
    // Notes a malformed line; the lines after it are read all the same.
    auto problem = [&](const std::string& what) {
      file.problems.push_back(std::string(file_name) + ":" + std::to_string(line_number) + ": " + what);
      return true;
    };
    std::string line = trim(raw);
    if (line.empty() || line[0] == '#') return true;
    size_t eq = line.find('=');
    if (eq == std::string::npos) return problem("expected KEY = TEXT");
    std::string key = trim(std::string_view(line).substr(0, eq));
    if (key.empty()) return problem("expected a key before \"=\"");
    if (key.find_first_of(" \t") != std::string::npos)
      return problem("a key has no blanks in it: " + tevhost::quoted(key));
    if (file.texts.count(key) != 0) return problem("key " + key + " is listed again; the first one counts");
    file.texts.emplace(key, trim(std::string_view(line).substr(eq + 1)));
    return true;
  });
  return file;
}

namespace {

// One number with the printf directive built from the message's conversion.
template <typename T>
std::string print_value(const std::string& directive, T value) {
  int n = std::snprintf(nullptr, 0, directive.c_str(), value);
  if (n < 0) return {};
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), directive.c_str(), value);
  out.resize(static_cast<size_t>(n));
  return out;
}

}  // namespace

std::string print_message_value(const MessagePiece& piece, double value) {
  return print_value(piece.directive, value);
}
std::string print_message_value(const MessagePiece& piece, int value) { return print_value(piece.directive, value); }

std::vector<MessagePiece> parse_message_text(std::string_view text) {
  std::vector<MessagePiece> pieces;
  size_t next_value = 0;
  size_t i = 0;
  auto add_text = [&](std::string_view part) {
    if (pieces.empty() || pieces.back().kind != MessagePiece::Kind::kText) pieces.push_back({});
    pieces.back().text.append(part);
  };
  auto bad = [&](size_t from, const std::string& what) {
    MessagePiece piece;
    piece.kind = MessagePiece::Kind::kBad;
    piece.text = std::string(text.substr(from, i - from));
    piece.problem = what;
    pieces.push_back(std::move(piece));
  };
  while (i < text.size()) {
    const size_t percent = text.find('%', i);
    if (percent != i) {
      add_text(text.substr(i, percent == std::string_view::npos ? std::string_view::npos : percent - i));
      if (percent == std::string_view::npos) break;
      i = percent;
    }
    size_t start = i++;
    if (i < text.size() && text[i] == '%') {
      add_text("%");
      ++i;
      continue;
    }
    std::string directive = "%";
    while (i < text.size() && std::strchr("-+ 0#", text[i]) != nullptr) directive += text[i++];
    int digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') directive += text[i++], ++digits;
    bool too_wide = digits > 2;
    if (i < text.size() && text[i] == '.') {
      directive += text[i++];
      digits = 0;
      while (i < text.size() && text[i] >= '0' && text[i] <= '9') directive += text[i++], ++digits;
      too_wide = too_wide || digits > 2;
    }
    if (i < text.size() && text[i] == 'l') ++i;  // "%lf", "%ld": the same values
    if (i >= text.size()) {
      bad(start, "the text ends inside a conversion");
      break;
    }
    char conversion = text[i++];
    if (std::strchr("fdsw", conversion) == nullptr) {
      bad(start, "unknown conversion " + tevhost::quoted(text.substr(start, i - start)) +
                     "; known are %f %d %s %w %%");
      continue;
    }
    if (too_wide) {
      bad(start,
          "width or precision of more than two digits in " + tevhost::quoted(text.substr(start, i - start)));
      continue;
    }
    if (next_value >= kMessageValues) {
      bad(start, "more than " + std::to_string(kMessageValues) + " values asked for");
      continue;
    }
    MessagePiece piece;
    piece.kind = MessagePiece::Kind::kValue;
    piece.text = std::string(text.substr(start, i - start));
    piece.conversion = conversion;
    piece.directive = directive + conversion;
    piece.value = next_value++;
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

}  // namespace tevhost
