// Fuzz target: the test host's message-file reader and formatter. Any
// bytes are read as a message file, and every message is made with values
// of every kind: real ones, null ones, and words that point nowhere or
// into code, as a call that passed too few values leaves them. Nothing may
// be read that is not there.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "api/messages.h"
#include "user/message_file.h"

namespace {

// Values any conversion may read (16 bytes each at least, since the text
// decides how each is read): one that reads as the double 0, the int 0 and
// the empty narrow and wide text; a double; a narrow and a wide text.
const unsigned char kZero[16] = {};
const double kDouble[2] = {12.5, 0};
const char kNarrow[16] = "narrow";
const char16_t kWide[8] = u"wide";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const tevhost::MessageFile file = tevhost::parse_message_file(text, "fuzz.txt");
  const tevhost::MessageValues pools[] = {
      {kZero, kZero, kZero, kZero, kZero, kZero, kZero, kZero, kZero, kZero},
      {kDouble, kNarrow, kWide, kZero, nullptr, kZero, kZero, kZero, kZero, kZero},
      {kZero, reinterpret_cast<const void*>(static_cast<uintptr_t>(16)),
       reinterpret_cast<const void*>(&LLVMFuzzerTestOneInput), kZero, kZero, kZero, kZero, kZero, kZero,
       kZero},
  };
  for (const auto& [key, message] : file.texts) {
    for (const tevhost::MessageValues& values : pools) {
      std::string out, problem;
      size_t used = 0;
      int status = tevhost::format_message(message, values, &out, &problem, &used);
      if ((status == 0) != problem.empty() || used > values.size()) {
        std::fprintf(stderr, "fuzz_host_messages: status %d, problem \"%s\"\n", status, problem.c_str());
        __builtin_trap();
      }
    }
  }
  return 0;
}
