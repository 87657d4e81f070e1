// tevhost: runs a Vorn plug-in without Vorn. See host/README.md.
#include <cstdio>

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
  return run.run();
}
