// The exit statuses of tevhost, one list for every layer that ends a run.
#ifndef TEVHOST_BASE_EXIT_STATUS_H
#define TEVHOST_BASE_EXIT_STATUS_H

namespace tevhost {

enum ExitStatus {
  kExitOk = 0,
  kExitStartupFailed = 1,      // the plug-in refused to start
  kExitFatalStop = 2,          // not the host's own: the plug-in's library stopped the process
  kExitBadPlugin = 3,          // the plug-in file cannot be loaded or lacks an export
  kExitBadInput = 4,           // a model file or session script that cannot be used
  kExitCannotWrite = 5,        // an output file (the picture, the recorded transcript) cannot be written
  kExitNotes = 6,              // --strict: the session had notes
  kExitPluginCrashed = 7,      // a call into the plug-in faulted; the session was ended
  kExitTranscriptDiffers = 8,  // --expect: the transcript is not the recorded one
  kExitUsage = 64,             // a wrong command line
};

}  // namespace tevhost

#endif
