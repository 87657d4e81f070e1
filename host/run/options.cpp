#include "run/options.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/exit_status.h"

namespace tevhost {

namespace {

const char kUsage[] =
    "usage: tevhost [options] PLUGIN\n"
    "       tevhost --model FILE --svg FILE     (a picture of the model, no plug-in)\n"
    "       tevhost --model FILE --html FILE    (a 3D page of the model, no plug-in)\n"
    "       tevhost [--model FILE] --dump-model [--svg FILE] [--html FILE]\n"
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
    "                       or a STEP, IGES or BREP part (converted by tevhost-import)\n"
    "                       instead of the built-in demo part\n"
    "  --svg FILE           at the end, draw the model with what was highlighted and drawn\n"
    "  --html FILE          at the end, write a 3D page of the model with what was\n"
    "                       highlighted and drawn (one file, opens offline)\n"
    "  --dump-model         print the model (the demo part, or --model's) as a model file\n"
    "                       and exit; no plug-in needed\n"
    "  --strict             notes (what the plug-in did wrong, files it lacks) fail the run\n"
    "  --expect FILE        compare the transcript with FILE; a difference is shown and fails\n"
    "                       the run\n"
    "  --record FILE        write the transcript to FILE (for a later --expect)\n"
    "  --stubs FILE         answer host functions as the stubs file says (JSON, docs/host.md)\n"
    "  --list-entries       list every entry of the entry table, and whether the host\n"
    "                       provides it or a stand-in answers it, and exit; no plug-in needed\n"
    "  --version            the host's version\n"
    "  -h, --help           this text\n"
    "Exit statuses:\n"
    "   0  the run went through\n"
    "   1  the plug-in refused to start\n"
    "   2  the plug-in's library stopped the process (its fatal stop)\n"
    "   3  the plug-in cannot be loaded\n"
    "   4  a model file or session script that cannot be used\n"
    "   5  an output file (--svg, --html, --record) that cannot be written\n"
    "   6  --strict and the run had notes\n"
    "   7  the plug-in crashed; the host ended the session and reported it\n"
    "   8  --expect and the transcript differs\n"
    "  64  a wrong command line\n";

int usage_error(const std::string& text) {
  std::fprintf(stderr, "tevhost: %s\n%s", text.c_str(), kUsage);
  return kExitUsage;
}

// A language id of the language table: 0 to 11.
bool parse_language(const std::string& text, int* value) {
  if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  int v = std::atoi(text.c_str());
  if (v > 11) return false;
  *value = v;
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
    // The option's value: after "=" or the next argument.
    auto take = [&]() -> bool {
      if (has_value) return true;
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return true;
    };
    auto file = [&](std::string* to) -> bool {
      if (!take() || value.empty()) return false;
      *to = value;
      return true;
    };
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return kExitOk;
    } else if (arg == "--version") {
      std::printf("tevhost %s, the test host of TevKit; it answers as Vorn version 21, build code 1999430\n",
                  TEVKIT_VERSION);
      return kExitOk;
    } else if (arg == "--version-name") {
      if (!take()) return usage_error("--version-name needs a text");
      options.version_name = value;
    } else if (arg == "--build-code") {
      if (!take()) return usage_error("--build-code needs a text");
      options.build_code = value;
    } else if (arg == "--base-dir") {
      if (!take()) return usage_error("--base-dir needs a directory");
      options.base_directory = value;
    } else if (arg == "--language") {
      if (!take() || !parse_language(value, &options.language))
        return usage_error("--language needs a language id from 0 to 11" +
                           (value.empty() ? std::string() : ", not " + value));
    } else if (arg == "--refuse-version") {
      options.refuse_version = true;
    } else if (arg == "--trace") {
      options.trace = true;
    } else if (arg == "--script") {
      if (!file(&options.script)) return usage_error("--script needs a file (or - for standard input)");
    } else if (arg == "--interactive") {
      options.interactive = true;
    } else if (arg == "--model") {
      if (!file(&options.model_file)) return usage_error("--model needs a file");
    } else if (arg == "--svg") {
      if (!file(&options.svg_file)) return usage_error("--svg needs a file");
    } else if (arg == "--html") {
      if (!file(&options.html_file)) return usage_error("--html needs a file");
    } else if (arg == "--dump-model") {
      options.dump_model = true;
    } else if (arg == "--strict") {
      options.strict = true;
    } else if (arg == "--expect") {
      if (!file(&options.expect_file)) return usage_error("--expect needs a file");
    } else if (arg == "--record") {
      if (!file(&options.record_file)) return usage_error("--record needs a file");
    } else if (arg == "--stubs") {
      if (!file(&options.stubs_file)) return usage_error("--stubs needs a file");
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
  // A picture or a page of the model needs no plug-in.
  if (options.plugin.empty() && !options.model_file.empty() &&
      !(options.svg_file.empty() && options.html_file.empty()))
    return -1;
  if (options.plugin.empty()) return usage_error("no plug-in given");
  if (options.interactive && !options.script.empty())
    return usage_error("--interactive and --script exclude each other");
  if (!options.expect_file.empty() && !options.record_file.empty())
    return usage_error("--expect and --record exclude each other");
  return -1;
}

}  // namespace tevhost
