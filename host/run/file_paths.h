// The files of the command line, settled when the host starts: where a
// relative name leads whatever the plug-in later does to the working
// directory, and the refusal of an output that is one of the inputs.
#ifndef TEVHOST_RUN_FILE_PATHS_H
#define TEVHOST_RUN_FILE_PATHS_H

#include <string>

#include "run/options.h"

namespace tevhost {

// Takes the working directory the host started in into
// options->working_directory, then checks that no output (--svg,
// --record) is the same file as an input (the plug-in, --model, --script,
// --stubs, --expect) or as the other output. Returns -1 when the run may
// go on; otherwise it has said which files clash, on standard error, and
// returns kExitUsage. Nothing is opened for writing.
int settle_file_options(Options* options);

// Where a file of the command line is: an absolute name as it is, "-"
// (standard input) and "" as they are, a relative one joined to the
// directory the host started in. What the host opens once the plug-in
// runs (the picture, the recorded and the expected transcript); messages
// keep the name as it was given.
std::string start_path(const Options& options, const std::string& file);

}  // namespace tevhost

#endif
