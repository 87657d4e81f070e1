// Fuzz target: the test host's menu-file reader. Any bytes are read as a
// menu file, for the menu its first "menu" line names and for one it may
// lack: a refusal names the file and the place; the buttons read are
// named, each once.
#include "user/menus.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string first = "sample";
  if (size_t at = text.find("menu "); at != std::string::npos) {
    size_t end = text.find_first_of(" \t\r\n", at + 5);
    first = text.substr(at + 5, end == std::string::npos ? std::string::npos : end - at - 5);
  }
  for (const std::string& menu : {first, std::string("none")}) {
    std::vector<tevhost::MenuButton> buttons;
    std::string error;
    int status = tevhost::parse_menu_file(text, "fuzz.mnu", menu, &buttons, &error);
    if (status != 0) {
      if (error.rfind("fuzz.mnu", 0) != 0)
        std::fprintf(stderr, "fuzz_host_menus: %s\n", error.c_str()), __builtin_trap();
      continue;
    }
    std::set<std::string> names;
    for (const tevhost::MenuButton& b : buttons)
      if (b.name.empty() || !names.insert(b.name).second) {
        std::fprintf(stderr, "fuzz_host_menus: a button without a name or listed twice: \"%s\"\n",
                     b.name.c_str());
        __builtin_trap();
      }
  }
  return 0;
}
