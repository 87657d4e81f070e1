// The exit statuses of tevhost, one list for every layer that ends a run,
// each with the words that say what it means (the --help text and the
// session tests' failure messages take them from here).
#ifndef TEVHOST_BASE_EXIT_STATUS_H
#define TEVHOST_BASE_EXIT_STATUS_H

namespace tevhost {

enum ExitStatus {
  kExitOk = 0,
  kExitStartupFailed = 1,      // the plug-in refused to start
  kExitFatalStop = 2,          // not the host's own: the plug-in's library stopped the process
  kExitBadPlugin = 3,          // the plug-in file cannot be loaded or lacks an export
  kExitBadInput = 4,           // a model file or session script that cannot be used; a model too large
  kExitCannotWrite = 5,        // an output (the picture, the recorded transcript, standard output) cannot be written
  kExitNotes = 6,              // --strict: the session had notes
  kExitPluginCrashed = 7,      // a call into the plug-in faulted, ended the process or hung; the session was ended
  kExitTranscriptDiffers = 8,  // --expect: the transcript is not the recorded one
  kExitUsage = 64,             // a wrong command line; an output that is one of the inputs
};

struct ExitStatusWords {
  ExitStatus status;
  const char* words;  // one line, as --help shows it
};

// Every exit status in ascending order, with its words.
inline constexpr ExitStatusWords kExitStatusWords[] = {
    {kExitOk, "the run went through"},
    {kExitStartupFailed, "the plug-in refused to start"},
    {kExitFatalStop, "the plug-in's library stopped the process (its fatal stop)"},
    {kExitBadPlugin, "the plug-in cannot be loaded"},
    {kExitBadInput, "a model file, stubs file or session script that cannot be used, or a model too large for the host"},
    {kExitCannotWrite, "an output (--svg, --record, the standard output) that cannot be written"},
    {kExitNotes, "--strict and the run had notes"},
    {kExitPluginCrashed, "the plug-in crashed, ended the process itself or did not return within --timeout; the host ended the session and reported it"},
    {kExitTranscriptDiffers, "--expect and the transcript differs"},
    {kExitUsage, "a wrong command line, or an output that would replace an input"},
};

}  // namespace tevhost

#endif
