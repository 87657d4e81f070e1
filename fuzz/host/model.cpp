// Fuzz target: the test host's model reader. Any bytes are read as a model
// file: a refusal is a message naming the file; an accepted model holds
// together, writes back to a file that reads as the same model, and can be
// pictured.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "model/model_json.h"
#include "view/display.h"
#include "view/output.h"
#include "view/svg.h"

namespace {

void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fuzz_host_model: %s\n%s\n", what, detail.c_str());
  __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tevhost::Model model;
  std::string error;
  if (!tevhost::load_model_text(text, "fuzz.json", &model, &error)) {
    if (error.rfind("fuzz.json: ", 0) != 0) fail("a refusal that does not name the file", error);
    return 0;
  }
  const std::string written = tevhost::model_to_json(model);
  tevhost::Model again;
  if (!tevhost::load_model_text(written, "written.json", &again, &error))
    fail("a model written back does not read", error + "\n" + written);
  if (tevhost::model_to_json(again) != written) fail("a model written back reads as another", written);
  // Pictures of models with many items take long; a few hundred is plenty.
  if (model.edges.size() + model.surfaces.size() <= 200) {
    std::FILE* sink = std::fopen("/dev/null", "w");
    tevhost::Output out(sink);
    tevhost::Display display(out);
    const std::string svg = tevhost::svg_picture(model, display);
    if (svg.size() < 7 || svg.compare(svg.size() - 7, 7, "</svg>\n") != 0)
      fail("a picture that does not end", svg);
    std::fclose(sink);
  }
  return 0;
}
