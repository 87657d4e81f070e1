// The test host: loads a plug-in, starts it, runs a session, stops it.
#ifndef TEVHOST_HOST_H
#define TEVHOST_HOST_H

#include <memory>
#include <string>

#include "display.h"
#include "model.h"
#include "output.h"
#include "plugin.h"
#include "tev/tev_base.h"

namespace tevhost {

// The context word the host hands over; every host function checks it.
inline constexpr TevWord kContext = 0x7E570001u;

// Exit statuses of the host program.
enum ExitStatus {
  kExitOk = 0,
  kExitStartupFailed = 1,  // the plug-in refused to start, or a session step failed
  kExitBadPlugin = 3,      // the plug-in file cannot be loaded or lacks an export
  kExitBadInput = 4,       // a model file or session script that cannot be used
  kExitCannotWrite = 5,    // an output file (the --svg picture) that cannot be written
  kExitUsage = 64,         // a wrong command line
};

struct Options {
  std::string plugin;
  std::string version_name = "21";
  std::string build_code = "1999430";
  std::string base_directory = ".";
  int language = 0;
  bool refuse_version = false;
  bool trace = false;
  std::string model_file;    // empty: the built-in demo part
  std::string svg_file;      // empty: no picture
  std::string script;        // session script ("-": standard input)
  bool interactive = false;  // steps from a person at the terminal
};

class Session;

class Host {
 public:
  Host(Options options, Output& out);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Loads, starts, runs and stops the plug-in; returns the exit status.
  int run();

  Output& out() { return out_; }
  const Options& options() const { return options_; }
  const Plugin& plugin() const { return plugin_; }

  // False (and a note) when a host function got another context word.
  bool context_ok(TevWord ctx, const char* function);

  // Requests from the plug-in to end the session.
  void request_end(const char* why);
  bool end_requested() const { return end_requested_; }

  // True when a person answers at a terminal rather than a script.
  bool interactive() const;

  // The current model (the demo part until another is loaded) and what the
  // host shows of it.
  Model& model() { return model_; }
  Display& display() { return display_; }
  // Makes the model current; highlights and selections of the one before
  // are forgotten.
  void set_model(Model model);
  // The user's side: menus, commands, messages and the steps of the session.
  Session& session() { return *session_; }

 private:
  int start();
  void stop();
  // Before the plug-in starts: the model of --model. False after saying why.
  bool load_model();
  // After the plug-in stopped: the --svg picture and the arrays the
  // plug-in never released. Returns an exit status.
  int finish_display();

  Options options_;
  Output& out_;
  Plugin plugin_;
  Model model_;
  Display display_;
  bool started_ = false;
  bool end_requested_ = false;
  std::unique_ptr<Session> session_;
};

// The host whose functions the plug-in is calling. There is one per process.
Host& current_host();

// --dump-model: prints the model of the options (the demo part without
// --model) as a model file on standard output. Returns an exit status.
int dump_model(const Options& options);

}  // namespace tevhost

#endif
