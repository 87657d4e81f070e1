/*
 * Decides a run's last exit status from standard output: a flush or write failure turns a
 * success-like status into kExitCannotWrite.
 */
#include "run/output_check.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/exit_status.h"

namespace tevhost {

int check_standard_output(int status) {
  // Cleared so a stale errno is not reported as the flush's reason.
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  if (flushed && !std::ferror(stdout)) return status;
  const char* why = !flushed && errno != 0 ? std::strerror(errno) : "a write to it failed";
  std::fprintf(stderr, "tevhost: cannot write the standard output: %s\n", why);
  const bool outranked = status == kExitOk || status == kExitNotes || status == kExitTranscriptDiffers;
  return outranked ? kExitCannotWrite : status;
}

}  // namespace tevhost
