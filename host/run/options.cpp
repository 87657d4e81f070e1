#include "run/options.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/exit_status.h"

namespace tevhost {

namespace {

const char kUsage[] =
    "usage: tevhost [options] PLUGIN\n"
    "Loads the plug-in PLUGIN (a shared object) the way Vorn does and runs it.\n"
    "  --version-name TEXT  the host's version name (default 21)\n"
    "  --build-code TEXT    the host's build code (default 1999430)\n"
    "  --base-dir DIR       directory that holds the plug-in's text tree (default .)\n"
    "  --language ID        the host's language id, 0 to 11 (default 0)\n"
    "  --refuse-version     refuse the plug-in's version at start-up\n"
    "  --trace              list every host call and callback with its arguments\n"
    "  --script FILE        take the session's steps from FILE (- for standard input)\n"
    "  --interactive        take the steps from a person at the terminal (the default\n"
    "                       when no script is given and standard input is a terminal)\n"
    "  --model FILE         the current model from a model file (JSON, docs/host-models.md)\n"
    "                       instead of the built-in demo part\n"
    "  --svg FILE           at the end, draw the model with what was highlighted and drawn\n"
    "  --dump-model         print the model (the demo part, or --model's) as a model file\n"
    "                       and exit; no plug-in needed\n"
    "  --stubs FILE         answer host functions as the stubs file says (JSON, docs/host.md)\n"
    "  --list-entries       list every entry of the entry table, and whether the host\n"
    "                       provides it or a stand-in answers it, and exit; no plug-in needed\n"
    "  -h, --help           this text\n";

int usage_error(const std::string& text) {
  std::fprintf(stderr, "tevhost: %s\n%s", text.c_str(), kUsage);
  return kExitUsage;
}

bool parse_int(const std::string& text, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < -1000000 || v > 1000000) return false;
  *value = static_cast<int>(v);
  return true;
}

}  // namespace

int parse_options(int argc, char** argv, Options* options_out) {
  Options& options = *options_out;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool has_value = false;
    if (arg.rfind("--", 0) == 0) {
      size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        has_value = true;
      }
    }
    auto take = [&](const char* name) -> bool {
      if (has_value) return true;
      if (i + 1 >= argc) return false;
      value = argv[++i];
      (void)name;
      return true;
    };
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return kExitOk;
    } else if (arg == "--version-name") {
      if (!take("TEXT")) return usage_error("--version-name needs a text");
      options.version_name = value;
    } else if (arg == "--build-code") {
      if (!take("TEXT")) return usage_error("--build-code needs a text");
      options.build_code = value;
    } else if (arg == "--base-dir") {
      if (!take("DIR")) return usage_error("--base-dir needs a directory");
      options.base_directory = value;
    } else if (arg == "--language") {
      if (!take("ID") || !parse_int(value, &options.language))
        return usage_error("--language needs a number (the language id)");
    } else if (arg == "--refuse-version") {
      options.refuse_version = true;
    } else if (arg == "--trace") {
      options.trace = true;
    } else if (arg == "--script") {
      if (!take("FILE") || value.empty())
        return usage_error("--script needs a file (or - for standard input)");
      options.script = value;
    } else if (arg == "--interactive") {
      options.interactive = true;
    } else if (arg == "--model") {
      if (!take("FILE") || value.empty()) return usage_error("--model needs a file");
      options.model_file = value;
    } else if (arg == "--svg") {
      if (!take("FILE") || value.empty()) return usage_error("--svg needs a file");
      options.svg_file = value;
    } else if (arg == "--dump-model") {
      options.dump_model = true;
    } else if (arg == "--stubs") {
      if (!take("FILE") || value.empty()) return usage_error("--stubs needs a file");
      options.stubs_file = value;
    } else if (arg == "--list-entries") {
      options.list_entries = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return usage_error("unknown option " + arg);
    } else if (options.plugin.empty()) {
      options.plugin = arg;
    } else {
      return usage_error("more than one plug-in given: " + options.plugin + " and " + arg);
    }
  }
  if (options.dump_model || options.list_entries) return -1;
  if (options.plugin.empty()) return usage_error("no plug-in given");
  if (options.interactive && !options.script.empty())
    return usage_error("--interactive and --script exclude each other");

  return -1;
}

}  // namespace tevhost
