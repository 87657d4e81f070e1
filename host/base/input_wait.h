// Waiting for input on a file descriptor for a bounded time, so that a
// reader can look at a flag (Ctrl-C) between the waits.
#ifndef TEVHOST_BASE_INPUT_WAIT_H
#define TEVHOST_BASE_INPUT_WAIT_H

namespace tevhost {

// 1 when `fd` has input (or its end) to read, 0 when `milliseconds` passed
// without, -1 on an error. A wait broken off by a signal is 0.
int wait_for_input(int fd, int milliseconds);

}  // namespace tevhost

#endif
