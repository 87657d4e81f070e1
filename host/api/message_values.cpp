// The values of a message, fetched from the plug-in's memory: each piece
// of the message text (user/message_file.h) with the value word it takes,
// every address checked before it is read.
#include "api/messages.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/plugin_memory.h"
#include "base/plugin_text.h"
#include "tev/tev_status.h"

namespace tevhost {

namespace {

// The text of a %s or %w value: up to its terminator, at most `units`
// units. False when it has no end within them.
bool fetch_text(const void* value, char conversion, size_t units, std::string* out) {
  const char* p = static_cast<const char*>(value);
  if (conversion == 's') {
    const size_t n = plugin_text_length(p, units);
    std::string part(n, '\0');
    copy_from_plugin(part.data(), p, n);
    out->append(part);
    return n < units;
  }
  // Unit by unit through a copy: the plug-in's address need not be aligned
  // for a TevWchar.
  std::vector<TevWchar> text;
  TevWchar u = 0;
  while (text.size() < units && (copy_from_plugin(&u, p + text.size() * sizeof u, sizeof u), u != 0))
    text.push_back(u);
  *out += utf8_from_wide_n(text.data(), text.size());
  return text.size() < units;
}

}  // namespace

int format_message(std::string_view text, const MessageValues& values, std::string* out, std::string* problem,
                   size_t* used) {
  out->clear();
  problem->clear();
  size_t taken = 0;
  // The memory map, read when the first value is.
  std::optional<MemoryMap> memory;
  for (const MessagePiece& piece : parse_message_text(text)) {
    // A part that cannot be made stands as it is written; the first
    // problem is the one told.
    auto bad = [&](const std::string& what) {
      if (problem->empty()) *problem = what;
      out->append(piece.text);
    };
    if (piece.kind == MessagePiece::Kind::kText) {
      *out += piece.text;
      continue;
    }
    if (piece.kind == MessagePiece::Kind::kBad) {
      bad(piece.problem);
      continue;
    }
    taken = piece.value + 1;
    const void* value = values[piece.value];
    const std::string which = "value " + std::to_string(piece.value + 1) + " (" + piece.text + ")";
    if (value == nullptr) {
      bad(which + " has a null address");
      continue;
    }
    // Words beyond those the call passed are whatever lay there: check
    // every address before it is read.
    if (!memory) memory = MemoryMap::current();
    const size_t size = piece.conversion == 'f' ? sizeof(double) : piece.conversion == 'd' ? sizeof(int) : 1;
    if (const char* why = memory_problem(memory->at(value, size))) {
      bad(which + " " + why + "; the message may ask for more values than the call passed");
      continue;
    }
    if (piece.conversion == 'f') {
      double v;
      copy_from_plugin(&v, value, sizeof v);
      *out += print_message_value(piece, v);
      continue;
    }
    if (piece.conversion == 'd') {
      int v;
      copy_from_plugin(&v, value, sizeof v);
      *out += print_message_value(piece, v);
      continue;
    }
    // A text: up to its terminator, within the text limit and readable memory.
    const size_t unit = piece.conversion == 's' ? 1 : sizeof(TevWchar);
    const size_t units = std::min(kMaxText, memory->readable_from(value) / unit);
    if (!fetch_text(value, piece.conversion, units, out) && problem->empty())
      *problem = which + (units < kMaxText ? " runs into memory the host cannot read before its end"
                                           : " has no end within " + std::to_string(kMaxText) +
                                                 (unit == 1 ? " bytes" : " units"));
  }
  if (used != nullptr) *used = taken;
  return problem->empty() ? TEV_TK_NO_ERROR : TEV_TK_MSG_FMT_ERROR;
}

}  // namespace tevhost
