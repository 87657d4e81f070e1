// The last check of a run: whatever went to standard output (the
// transcript, a dumped model, the entry table) reached its file. A full
// disk or a closed pipe must not end the run as if it had gone through.
#ifndef TEVHOST_RUN_OUTPUT_CHECK_H
#define TEVHOST_RUN_OUTPUT_CHECK_H

namespace tevhost {

// Flushes standard output. When a write to it failed, at the end or
// earlier, says so on standard error and returns kExitCannotWrite in
// place of a status it outranks (0, kExitNotes, kExitTranscriptDiffers);
// otherwise returns status.
int check_standard_output(int status);

}  // namespace tevhost

#endif
