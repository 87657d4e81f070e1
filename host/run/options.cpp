/*
 * Reads argv from left to right into an Options, one argument or option at a time, and stops at
 * the first usage error, at help or at the version with the exit status to end with. Options with
 * a value take it after "=" or from the next argument through two shared lambdas. Checks that
 * depend on the whole command line run only after the loop, so they do not depend on argument
 * order. -1 means the caller goes on and runs the host.
 */
#include "run/options.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "base/exit_status.h"

namespace tevhost {

namespace {

// Ends on the "Exit statuses:" heading; print_usage lists the statuses under it from
// kExitStatusWords, so the text cannot drift from the statuses in use.
const char kUsage[] =
    "usage: tevhost [options] PLUGIN\n"
    "       tevhost --model FILE --svg FILE     (a picture of the model, no plug-in)\n"
    "       tevhost --model FILE --html FILE    (a 3D page of the model, no plug-in)\n"
    "       tevhost [--model FILE] --dump-model [--svg FILE] [--html FILE]\n"
    "Loads the plug-in PLUGIN (a shared object) the way Vorn does and runs it.\n"
    "An option's value follows it as the next argument or after \"=\": --language 1\n"
    "or --language=1, --script FILE or --script=FILE. The documents named below are in\n"
    "docs/ of the source tree and in share/doc/tevkit/docs/ of an installed SDK.\n"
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
    "  --confine            the plug-in cannot write outside its working directory, where the\n"
    "                       kernel allows it (Landlock); writes there are noted in any case\n"
    "  --expect FILE        compare the transcript with FILE; a difference is shown and fails\n"
    "                       the run\n"
    "  --record FILE        write the transcript to FILE (for a later --expect)\n"
    "  --stubs FILE         answer host functions as the stubs file says (JSON, docs/host.md)\n"
    "  --timeout SECONDS    break off a call into the plug-in that goes SECONDS without\n"
    "                       returning or the host calling into the plug-in again; the run\n"
    "                       ends as after a crash (default: no limit)\n"
    "  --list-entries       list every entry of the entry table, and whether the host\n"
    "                       provides it or a stand-in answers it, and exit; no plug-in needed\n"
    "  --version            the host's version\n"
    "  -h, --help           this text\n"
    "Exit statuses:\n";

// The help text: the options, then every exit status with its words.
void print_usage(std::FILE* to) {
  std::fputs(kUsage, to);
  // %2d right-aligns the statuses in two columns, so 2 and 64 line up under each other.
  for (const ExitStatusWords& s : kExitStatusWords) std::fprintf(to, "  %2d  %s\n", s.status, s.words);
}

// Every usage error goes to standard error with the whole help text and ends the run with
// kExitUsage; callers return its result straight away.
int usage_error(const std::string& text) {
  std::fprintf(stderr, "tevhost: %s\n", text.c_str());
  print_usage(stderr);
  return kExitUsage;
}

// A language id of the language table: 0 to 11.
bool parse_language(const std::string& text, int* value) {
  // At most two digits and nothing but digits: "+1", "-0" and " 3" are refused, and atoi cannot
  // overflow.
  if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  int v = std::atoi(text.c_str());
  // Only two-digit ids can be above 11: "7" passes, "12" fails here.
  if (v > 11) return false;
  *value = v;
  return true;
}

// The options that take no value, and what each of them turns on.
bool Options::*flag_field(const std::string& option) {
  // Pointers to members let one loop set any flag: parse_options writes through the returned
  // pointer with options.*field.
  static const std::pair<const char*, bool Options::*> kFlags[] = {
      {"--refuse-version", &Options::refuse_version},
      {"--trace", &Options::trace},
      {"--interactive", &Options::interactive},
      {"--dump-model", &Options::dump_model},
      {"--strict", &Options::strict},
      {"--list-entries", &Options::list_entries},
      {"--confine", &Options::confine},
  };
  for (const auto& [name, field] : kFlags)
    if (option == name) return field;
  return nullptr;
}

}  // namespace

int parse_options(int argc, char** argv, Options* options_out) {
  Options& options = *options_out;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool has_value = false;
    // Only long options are split at the first "=": "--script=a=b" gives the value "a=b". "-h=x"
    // is not split and is refused as unknown.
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
    // Refuses an empty name, so "--svg=" and "--svg ''" are usage errors; the next argument is
    // taken even when it starts with "-".
    auto file = [&](std::string* to) -> bool {
      if (!take() || value.empty()) return false;
      *to = value;
      return true;
    };
    // Flags are looked up before everything else, so no flag name reaches the branches below.
    if (bool Options::*field = flag_field(arg)) {
      // Given a value ("--strict=1"), it is refused: the value would be
      // lost without a word.
      if (has_value) return usage_error(arg + " takes no value");
      options.*field = true;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      print_usage(stdout);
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
      // value is empty when take found nothing, and the message then names no bad value.
      if (!take() || !parse_language(value, &options.language))
        return usage_error("--language needs a language id from 0 to 11" +
                           (value.empty() ? std::string() : ", not " + value));
    } else if (arg == "--script") {
      if (!file(&options.script)) return usage_error("--script needs a file (or - for standard input)");
    } else if (arg == "--model") {
      if (!file(&options.model_file)) return usage_error("--model needs a file");
    } else if (arg == "--svg") {
      if (!file(&options.svg_file)) return usage_error("--svg needs a file");
    } else if (arg == "--html") {
      if (!file(&options.html_file)) return usage_error("--html needs a file");
    } else if (arg == "--expect") {
      if (!file(&options.expect_file)) return usage_error("--expect needs a file");
    } else if (arg == "--record") {
      if (!file(&options.record_file)) return usage_error("--record needs a file");
    } else if (arg == "--stubs") {
      if (!file(&options.stubs_file)) return usage_error("--stubs needs a file");
    } else if (arg == "--timeout") {
      // end stays null when take fails, so a missing value fails the check below too.
      char* end = nullptr;
      const double seconds = take() ? std::strtod(value.c_str(), &end) : 0;
      // Written as !(seconds > 0 ...) so that "nan" fails, as any comparison with NaN is false.
      // "2.5" gives 2.5, "2s" fails on the 's' left at end, and "0" and "1e7" fail the range.
      if (end == nullptr || *end != '\0' || !(seconds > 0 && seconds <= 1e6))
        return usage_error("--timeout needs a number of seconds above 0" +
                           (value.empty() ? std::string() : ", not " + value));
      options.timeout = seconds;
    } else if (!arg.empty() && arg[0] == '-') {
      return usage_error("unknown option " + arg);
    } else if (options.plugin.empty()) {
      options.plugin = arg;
    } else {
      return usage_error("more than one plug-in given: " + options.plugin + " and " + arg);
    }
  }
  // These modes skip every check below, so "--dump-model --interactive --script s" is let through.
  if (options.dump_model || options.list_entries) return -1;
  // A picture or a page of the model needs no plug-in.
  if (options.plugin.empty() && !options.model_file.empty() &&
      !(options.svg_file.empty() && options.html_file.empty()))
    return -1;
  if (options.plugin.empty()) return usage_error("no plug-in given");
  // Checked only once a plug-in is named, since only a plug-in session reads steps or a
  // transcript.
  if (options.interactive && !options.script.empty())
    return usage_error("--interactive and --script exclude each other");
  if (!options.expect_file.empty() && !options.record_file.empty())
    return usage_error("--expect and --record exclude each other");
  return -1;
}

}  // namespace tevhost
