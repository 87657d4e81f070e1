/*
 * Turns the arguments of host calls into the short text the trace shows: numbers as digits, text
 * quoted, wide text quoted with an L before it, output arguments as "&name", other pointers as
 * "ptr", and null as "null".
 */
#include "api/describe.h"

#include "base/plugin_text.h"
#include "base/text_util.h"

namespace tevhost {

std::string describe(int value) { return std::to_string(value); }
std::string describe(unsigned value) { return std::to_string(value); }

std::string describe(const char* text) {
  if (text == nullptr) return "null";
  bool ok = true;
  std::string s = narrow_text(text, &ok);
  // When narrow_text clears ok, only the first 40 characters are quoted, followed by
  // "...(unterminated)".
  return ok ? quoted(s) : quoted(s.substr(0, 40)) + "...(unterminated)";
}

std::string describe(const TevWchar* text) {
  if (text == nullptr) return "null";
  bool ok = true;
  std::string s = utf8_from_wide(text, &ok);
  return "L" + (ok ? quoted(s) : quoted(s.substr(0, 40)) + "...(unterminated)");
}

std::string describe(const OutArg& arg) { return arg.address ? std::string("&") + arg.name : "null"; }

std::string describe(const void* pointer) { return pointer ? "ptr" : "null"; }

}  // namespace tevhost
