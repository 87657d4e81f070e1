// Parts on Windows: the part converter is a Linux program, so the Windows
// host reads model files only and says how to make one from a part.
#include <cstdlib>

#include "base/text_util.h"
#include "run/part_file.h"

namespace tevhost {

std::string part_converter() {
  const char* named = std::getenv("TEVHOST_IMPORT");
  return named != nullptr && *named != '\0' ? named : "tevhost-import";
}

bool convert_part(const std::string& path, std::string* text, std::string* error) {
  text->clear();
  *error = path + ": cannot convert the part: the Windows test host reads model files (JSON) only; "
                  "convert the part with the Linux SDK's converter first (bin/tevhost-import -o part.json " +
           quoted(path) + ") and give the host --model part.json";
  return false;
}

}  // namespace tevhost
