// Fuzz target: the test host's session script reader. Any bytes are read
// as a script: a refusal names its line; every step read writes back as a
// line that reads as the same step.
#include "user/script.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<tevhost::Step> steps;
  std::string error;
  if (!tevhost::parse_script(text, &steps, &error)) {
    if (error.rfind("script:", 0) != 0)
      std::fprintf(stderr, "fuzz_host_script: %s\n", error.c_str()), __builtin_trap();
    return 0;
  }
  for (const tevhost::Step& step : steps) {
    tevhost::Step back;
    if (!tevhost::parse_step(step.text(), &back, &error) || back.text() != step.text()) {
      std::fprintf(stderr, "fuzz_host_script: the step \"%s\" does not read back\n", step.text().c_str());
      __builtin_trap();
    }
  }
  return 0;
}
