// One run of tevhost: the model, the session's steps and the plug-in are
// made ready, the plug-in is started, the session runs, the plug-in is
// stopped, and what is left is reported (arrays, the picture, notes, the
// transcript against a recorded one).
#ifndef TEVHOST_RUN_RUN_H
#define TEVHOST_RUN_RUN_H

#include "api/host.h"
#include "run/options.h"
#include "run/plugin.h"
#include "view/output.h"

namespace tevhost {

class Run {
 public:
  Run(Options options, Output& out);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // Returns the exit status.
  int run();

 private:
  // The files the run will write and read, checked before anything
  // starts. Returns an exit status.
  int check_files();
  // The model, the steps, the plug-in and the session; returns an exit status.
  int run_session();
  // Before the plug-in starts: the model of --model. False after saying why.
  bool load_model();
  // Before the plug-in starts: the stubs of --stubs. False after saying why.
  bool load_stubs();
  int start();
  void stop();
  // After the session: host calls are refused, and the plug-in's
  // exit-time code runs under the guard.
  void unload();
  // After the plug-in stopped: the arrays it never released and the --svg
  // picture. Returns an exit status.
  int finish_display();

  Options options_;
  Output& out_;
  Plugin plugin_;
  Host host_;
  bool started_ = false;
  // The plug-in was loaded: there is a transcript to record or compare
  // (before, the run ended over its set-up, which the host has said).
  bool loaded_ = false;
};

// --dump-model: prints the model of the options (the demo part without
// --model) as a model file on standard output, and with --svg draws it.
// Returns an exit status.
int dump_model(const Options& options);
// --list-entries: prints the entry table. Returns an exit status.
int list_entries();

}  // namespace tevhost

#endif
