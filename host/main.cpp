// tevhost: runs a Vorn plug-in without Vorn. See host/README.md.
#include <cstdio>
#include <cstdlib>

#include "base/exit_status.h"
#include "run/options.h"
#include "run/run.h"
#include "view/output.h"

int main(int argc, char** argv) {
  tevhost::Options options;
  int status = tevhost::parse_options(argc, argv, &options);
  if (status >= 0) return status;
  if (options.dump_model) return tevhost::dump_model(options);
  if (options.list_entries) return tevhost::list_entries();
  tevhost::Output out(stdout);
  tevhost::Run run(std::move(options), out);
  status = run.run();
  if (status == tevhost::kExitPluginCrashed) {
    // The plug-in's state is unknown after its crash: its exit-time code
    // (destructors, exit handlers) is not run, and what the frames the
    // crash broke off held is not reclaimed.
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}
