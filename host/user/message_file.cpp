/*
 * Reads message files into a key-to-text map and expands a message text into output, with its
 * values fetched from the plug-in's memory. parse_message_file goes line by line, skipping blank
 * and comment lines. A malformed line only adds a problem entry, so one bad line never hides the
 * rest of the file. format_message walks the text once: it copies plain characters, rebuilds each
 * % conversion as a printf directive, and takes the next value address in order. It checks that
 * address against a memory map read once, then prints the value. Only the first problem is kept,
 * and it turns the result into TEV_TK_MSG_FMT_ERROR.
 */
#include "user/message_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "base/plugin_memory.h"
#include "base/text_util.h"
#include "tev/tev_base.h"
#include "tev/tev_status.h"

namespace tevhost {

MessageFile parse_message_file(std::string_view text, std::string_view file_name) {
  MessageFile file;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark
  for_each_line(text, [&](int line_number, std::string_view raw) {
    // Notes a malformed line; the lines after it are read all the same.
    auto problem = [&](const std::string& what) {
      file.problems.push_back(std::string(file_name) + ":" + std::to_string(line_number) + ": " + what);
      // Returning true lets each check end with "return problem(...)" while the reading still goes
      // on to the next line.
      return true;
    };
    std::string line = trim(raw);
    // Only a whole line starting with "#" is a comment; a "#" after the "=" belongs to the text.
    if (line.empty() || line[0] == '#') return true;
    // The first "=" splits the line, so "A = x = y" gives key "A" and text "x = y".
    size_t eq = line.find('=');
    if (eq == std::string::npos) return problem("expected KEY = TEXT");
    std::string key = trim(std::string_view(line).substr(0, eq));
    if (key.empty()) return problem("expected a key before \"=\"");
    if (key.find_first_of(" \t") != std::string::npos)
      return problem("a key has no blanks in it: " + tevhost::quoted(key));
    // The later line is reported and not stored, so the map keeps the first text.
    if (file.texts.count(key) != 0) return problem("key " + key + " is listed again; the first one counts");
    // An empty text is allowed: "K =" stores K with an empty text.
    file.texts.emplace(key, trim(std::string_view(line).substr(eq + 1)));
    return true;
  });
  return file;
}

namespace {

// One number with the printf directive built from the message's conversion.
template <typename T>
std::string print_value(const std::string& directive, T value) {
  // The first call only measures. The buffer then gets one more byte for the terminator snprintf
  // writes, which resize drops; "%8.3f" with 3.14159 measures 8 and yields "   3.142".
  int n = std::snprintf(nullptr, 0, directive.c_str(), value);
  // An output error gives an empty string, so the conversion adds nothing to the message.
  if (n < 0) return {};
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), directive.c_str(), value);
  out.resize(static_cast<size_t>(n));
  return out;
}

}  // namespace

// Every problem is recorded and formatting goes on, so *out still holds the whole message. Each
// bad conversion stays in it as written, and only the first problem is reported.
int format_message(std::string_view text, const MessageValues& values, std::string* out, std::string* problem,
                   size_t* used) {
  out->clear();
  problem->clear();
  size_t next_value = 0;
  // The memory map, read when the first value is.
  std::optional<MemoryMap> memory;
  size_t i = 0;
  // Copies the conversion from its "%" up to where reading stopped, so the output shows what could
  // not be printed. *problem keeps the first message only.
  auto fail = [&](size_t from, const std::string& what) {
    if (problem->empty()) *problem = what;
    out->append(text.substr(from, i - from));
  };
  while (i < text.size()) {
    char c = text[i];
    if (c != '%') {
      *out += c;
      ++i;
      continue;
    }
    // start remembers the "%" so fail can copy the whole conversion.
    size_t start = i++;
    if (i < text.size() && text[i] == '%') {
      *out += '%';
      ++i;
      continue;
    }
    std::string directive = "%";
    while (i < text.size() && std::strchr("-+ 0#", text[i]) != nullptr) directive += text[i++];
    int digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') directive += text[i++], ++digits;
    // Counted here but judged only after the conversion letter is read, so "%100d" is copied
    // whole, not cut at its digits.
    bool too_wide = digits > 2;
    if (i < text.size() && text[i] == '.') {
      directive += text[i++];
      digits = 0;
      while (i < text.size() && text[i] >= '0' && text[i] <= '9') directive += text[i++], ++digits;
      too_wide = too_wide || digits > 2;
    }
    // A single "l" is dropped from the directive: "%8.3lf" prints with "%8.3f".
    if (i < text.size() && text[i] == 'l') ++i;  // "%lf", "%ld": the same values
    // For a text ending in "50%", the lone "%" is copied and formatting stops.
    if (i >= text.size()) {
      fail(start, "the text ends inside a conversion");
      break;
    }
    char conversion = text[i++];
    // Anything else, such as "%x" or "%lx", is copied as written and takes no value.
    if (std::strchr("fdsw", conversion) == nullptr) {
      fail(start, "unknown conversion " + tevhost::quoted(text.substr(start, i - start)) +
                      "; known are %f %d %s %w %%");
      continue;
    }
    if (too_wide) {
      fail(start,
           "width or precision of more than two digits in " + tevhost::quoted(text.substr(start, i - start)));
      continue;
    }
    // next_value is not advanced here, so every later conversion also fails the same way.
    if (next_value >= values.size()) {
      fail(start, "more than " + std::to_string(values.size()) + " values asked for");
      continue;
    }
    // Values are taken in the order of the conversions. A null address still uses up its slot, and
    // *used counts it.
    const void* value = values[next_value++];
    const std::string which =
        "value " + std::to_string(next_value) + " (" + std::string(text.substr(start, i - start)) + ")";
    if (value == nullptr) {
      fail(start, which + " has a null address");
      continue;
    }
    // Words beyond those the call passed are whatever lay there: check
    // every address before it is read.
    if (!memory) memory = MemoryMap::current();
    // Only the first byte of a text is checked here; its length is bounded below by readable_from.
    const size_t size = conversion == 'f' ? sizeof(double) : conversion == 'd' ? sizeof(int) : 1;
    if (const char* why = memory_problem(memory->at(value, size))) {
      fail(start, which + " " + why + "; the message may ask for more values than the call passed");
      continue;
    }
    switch (conversion) {
      case 'f': {
        double v;
        copy_from_plugin(&v, value, sizeof v);
        *out += print_value(directive + 'f', v);
        break;
      }
      case 'd': {
        int v;
        copy_from_plugin(&v, value, sizeof v);
        *out += print_value(directive + 'd', v);
        break;
      }
      case 's':
      case 'w': {
        // Up to the terminator, within the text limit and readable memory.
        const size_t unit = conversion == 's' ? 1 : sizeof(TevWchar);
        // Bounded by kMaxText and by the readable bytes divided by the unit size, rounded down, so
        // the read never passes readable memory.
        const size_t units = std::min(kMaxText, memory->readable_from(value) / unit);
        bool ended = false;
        if (conversion == 's') {
          const char* p = static_cast<const char*>(value);
          size_t n = plugin_text_length(p, units);
          // A length below the bound means a terminator was found within it.
          ended = n < units;
          std::string part(n, '\0');
          copy_from_plugin(part.data(), p, n);
          *out += part;
        } else {
          // Unit by unit through a copy: the plug-in's address need not
          // be aligned for a TevWchar.
          const char* p = static_cast<const char*>(value);
          std::vector<TevWchar> text;
          TevWchar u = 0;
          // The comma expression copies one unit and then tests it, so the loop stops at a zero
          // unit or at the bound.
          while (text.size() < units && (copy_from_plugin(&u, p + text.size() * sizeof u, sizeof u), u != 0))
            text.push_back(u);
          ended = text.size() < units;
          *out += utf8_from_wide_n(text.data(), text.size());
        }
        // What was read is kept in the output all the same. The wording tells whether readable
        // memory or kMaxText cut the text short.
        if (!ended && problem->empty())
          *problem = which + (units < kMaxText ? " runs into memory the host cannot read before its end"
                                               : " has no end within " + std::to_string(kMaxText) +
                                                     (unit == 1 ? " bytes" : " units"));
        break;
      }
    }
  }
  // The number of value slots used up, including those with a null address.
  if (used != nullptr) *used = next_value;
  return problem->empty() ? TEV_TK_NO_ERROR : TEV_TK_MSG_FMT_ERROR;
}

}  // namespace tevhost
