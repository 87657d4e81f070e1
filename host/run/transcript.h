// The transcript of a run held against a recorded one (--expect) or
// recorded (--record). What changes from machine to machine is masked in
// both: the absolute paths of the base directory, the model file, the
// picture and the stubs file read as <base>, <model>, <svg> and <stubs>.
#ifndef TEVHOST_RUN_TRANSCRIPT_H
#define TEVHOST_RUN_TRANSCRIPT_H

#include <string>

#include "run/options.h"

namespace tevhost {

std::string masked_transcript(std::string text, const Options& options);

// Writes the masked transcript to the --record file, or compares it with
// the --expect file (a difference is shown on standard error as a unified
// diff). Returns an exit status: kExitOk, kExitCannotWrite (the record
// cannot be written), kExitBadInput (the expected file cannot be read),
// kExitTranscriptDiffers.
int settle_transcript(const std::string& text, const Options& options);

}  // namespace tevhost

#endif
