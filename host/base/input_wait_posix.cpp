// Waiting for input on POSIX: poll.
#include <poll.h>

#include <cerrno>

#include "base/input_wait.h"

namespace tevhost {

int wait_for_input(int fd, int milliseconds) {
  pollfd ready{fd, POLLIN, 0};
  const int n = poll(&ready, 1, milliseconds);
  if (n < 0) return errno == EINTR ? 0 : -1;
  return n > 0 ? 1 : 0;
}

}  // namespace tevhost
