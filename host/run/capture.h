// The transcript as a file. While a capture lasts, standard output (the
// host's lines and whatever the plug-in prints) goes to a file of the
// host's; at its end, or when the process ends early (the library's fatal
// stop, a report the host cannot go on from, SIGTERM), what was written is
// copied to the real standard output.
#ifndef TEVHOST_RUN_CAPTURE_H
#define TEVHOST_RUN_CAPTURE_H

#include <string>

namespace tevhost {

// Starts the capture. False with *error when standard output cannot be
// moved to a file.
bool begin_capture(std::string* error);

// Ends the capture: standard output is the real one again, with what was
// written in the meantime. Returns that text.
std::string end_capture();

// Copies what the capture holds to the real standard output, which takes
// the file's place from then on; the capture is over. Allocates nothing and
// calls only what a signal handler may call. Nothing happens outside a
// capture.
void capture_copy_out();

}  // namespace tevhost

#endif
