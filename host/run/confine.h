// Keeping a run's writes inside the directories it may write in, where the
// kernel allows it without privileges (Landlock, Linux 5.13 and later, and
// not under an emulator that lacks its system calls). Reading is not
// restricted.
#ifndef TEVHOST_RUN_CONFINE_H
#define TEVHOST_RUN_CONFINE_H

#include <string>
#include <vector>

#include "run/options.h"

namespace tevhost {

// From now on the process and what it starts can make, write, truncate,
// rename and remove files only beneath the directories given and /dev
// (writes to /dev/null and the terminal go on); a write elsewhere fails
// with EACCES. True when that holds; false with the reason in *why, the
// process unchanged, when the kernel cannot do it.
bool confine_writes(const std::vector<std::string>& directories, std::string* why);

// --confine: confines the run's writes to the working directory and the
// directories of its output files (--svg, --record). Where the kernel
// cannot, it says so in one line on standard error; the run goes on, and
// writes outside the working directory are only noted.
void confine_run(const Options& options);

}  // namespace tevhost

#endif
