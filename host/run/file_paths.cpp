#include "run/file_paths.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/exit_status.h"
#include "base/text_util.h"

namespace tevhost {

namespace {

// A file of the command line and what it is to the run.
struct FileOption {
  const char* option;  // null for the plug-in, which has none
  const char* what;
  const std::string& name;
};

// "the model file "m.json" (--model)"
std::string described(const FileOption& file) {
  std::string text = std::string(file.what) + " " + tevhost::quoted(file.name);
  if (file.option != nullptr) text += std::string(" (") + file.option + ")";
  return text;
}

// Whether writing the output would replace the other file: the same
// regular file by whatever name, or, where neither is there yet, the same
// name. Devices and pipes (/dev/null, /dev/stdout) replace nothing;
// standard input ("-") is no file of its own.
bool would_replace(const Options& options, const std::string& output, const std::string& other) {
  if (output.empty() || other.empty() || output == "-" || other == "-") return false;
  const std::filesystem::path a(start_path(options, output)), b(start_path(options, other));
  std::error_code ec;
  const bool same = std::filesystem::equivalent(a, b, ec);
  if (!ec) return same && std::filesystem::is_regular_file(a, ec);
  // Neither is there (or cannot be looked at): their names decide.
  return !std::filesystem::exists(a, ec) && !std::filesystem::exists(b, ec) &&
         a.lexically_normal() == b.lexically_normal();
}

}  // namespace

std::string start_path(const Options& options, const std::string& file) {
  if (file.empty() || file == "-" || options.working_directory.empty() ||
      std::filesystem::path(file).is_absolute())
    return file;
  return (std::filesystem::path(options.working_directory) / file).string();
}

int settle_file_options(Options* options) {
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  if (!ec) options->working_directory = here.string();
  const FileOption outputs[] = {
      {"--svg", "the picture", options->svg_file},
      {"--html", "the page", options->html_file},
      {"--record", "the recorded transcript", options->record_file},
  };
  const FileOption inputs[] = {
      {"--model", "the model file", options->model_file},
      {"--script", "the session script", options->script},
      {"--stubs", "the stubs file", options->stubs_file},
      {"--expect", "the expected transcript", options->expect_file},
      {nullptr, "the plug-in", options->plugin},
      {"--svg", "the picture", options->svg_file},
      {"--html", "the page", options->html_file},
  };
  for (const FileOption& out : outputs) {
    for (const FileOption& in : inputs) {
      if (&in.name == &out.name || !would_replace(*options, out.name, in.name)) continue;
      std::fprintf(stderr, "tevhost: %s would replace %s\n", described(out).c_str(), described(in).c_str());
      return kExitUsage;
    }
  }
  return -1;
}

}  // namespace tevhost
