// tevhost: runs a Vorn plug-in without Vorn. See host/README.md.
#include <cstdio>
#include <cstdlib>
#include <new>

#include "base/exit_status.h"
#include "run/file_paths.h"
#include "run/options.h"
#include "run/output_check.h"
#include "run/run.h"
#include "view/output.h"

namespace {

// What the command line asks for; returns the exit status.
int run_host(tevhost::Options options) {
  if (options.dump_model) return tevhost::dump_model(options);
  if (options.list_entries) return tevhost::list_entries();
  tevhost::Output out(stdout);
  tevhost::Run run(std::move(options), out);
  const int status = run.run();
  if (status == tevhost::kExitPluginCrashed) {
    // The plug-in's state is unknown after its crash: its exit-time code
    // (destructors, exit handlers) is not run, and what the frames the
    // crash broke off held is not reclaimed.
    const int end = tevhost::check_standard_output(status);
    std::fflush(nullptr);
    std::_Exit(end);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  tevhost::Options options;
  int status = tevhost::parse_options(argc, argv, &options);
  if (status < 0) status = tevhost::settle_file_options(&options);
  if (status < 0) {
    // Memory runs out outside the plug-in's calls only on a model too
    // large for the host (a plug-in's call answers it on its own).
    try {
      status = run_host(std::move(options));
    } catch (const std::bad_alloc&) {
      std::fputs("tevhost: the host ran out of memory: the model is too large for it\n", stderr);
      status = tevhost::kExitBadInput;
    }
  }
  return tevhost::check_standard_output(status);
}
