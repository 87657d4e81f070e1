// The user's side of a session: the steps taken at the top level, the
// menu loops the plug-in runs, and the picks it asks for. Steps come from
// a StepSource (a script or a person at the terminal); calls into the
// plug-in go through the PluginSide.
#ifndef TEVHOST_USER_SESSION_H
#define TEVHOST_USER_SESSION_H

#include <csignal>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "user/menus.h"
#include "user/plugin_side.h"
#include "user/steps.h"
#include "user/stub.h"
#include "view/output.h"

namespace tevhost {

class Session {
 public:
  Session(Output& out, PluginSide& plugin);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Where the steps come from: the script file (or "-", standard input),
  // else a person at the terminal when `interactive` (or, when `terminal`
  // allows it, when standard input is a terminal), else no steps at all.
  // False with *error for a script that cannot be read or has a bad line.
  bool prepare(const std::string& script, bool interactive, bool terminal, std::string* error);
  // The steps of the script text (for tests); false with *error as above.
  bool use_script(std::string_view text, std::string* error);
  void use_source(std::unique_ptr<StepSource> source);
  bool interactive() const { return interactive_; }
  // The session ends at the next step once the flag is set (by Ctrl-C).
  void watch_interrupt(const volatile std::sig_atomic_t* flag) { interrupt_ = flag; }

  Menus& menus() { return menus_; }
  // Where "stub" steps set their stubs.
  void keep_stubs_in(StubTable* table) { stubs_ = table; }

  // Runs the steps that come while no menu is open, until the steps end,
  // the user quits or the plug-in asks to end. Returns the exit status.
  int run();

  // The menu loop of TevMenuProcess: steps until the menu is deleted or
  // the session ends. *last_result: the result of the last action run.
  int menu_loop(const std::string& menu, int* last_result);
  // TevMenuDelete: closes the menu whose loop runs (or the menu created
  // last). False when there is none.
  bool delete_current_menu(std::string* name);
  // The menu TevMenuProcess("") runs: the menu created last.
  Menu* current_menu();
  bool is_open(std::string_view menu) const;

  // Asks for one pick among the candidates of a TevSelect call with the
  // filter. Returns the index of the chosen candidate, or -1 when the user
  // cancelled the pick (or there is nothing to pick and no one to ask).
  int pick(const std::string& filter, const std::vector<PickCandidate>& candidates);

  // A request of the plug-in to end the session (VornAbort, tev_term_plus):
  // the session ends after the step that runs.
  void request_end(const char* why);
  bool end_requested() const { return end_requested_; }

  bool ended() const;
  int exit_status() const { return exit_status_; }

 private:
  bool next_step(const Ask& ask, Step* step);
  bool interrupted() const { return interrupt_ != nullptr && *interrupt_ != 0; }
  // A step that cannot be taken here: a bad script line ends the session
  // (the host exits kExitBadInput); a person is told and asked again.
  void refuse(const Step& step, const std::string& why);
  void show(const Ask& ask);
  // The steps taken alike wherever they come (quit, show, stub); false for
  // the others.
  bool take_common_step(const Step& step, const Ask& ask);
  // Runs a menubar, choose or invoke step; returns the action's result.
  int run_step(const Step& step, const Ask& ask);
  int run_command(const Step& step);
  int run_button(const Menu& menu, const MenuButton& button, const char* how);
  void set_stub(const Step& step);

  Output& out_;
  PluginSide& plugin_;
  Menus menus_;
  std::unique_ptr<StepSource> source_;
  StubTable* stubs_ = nullptr;
  const volatile std::sig_atomic_t* interrupt_ = nullptr;
  bool interactive_ = false;
  bool ended_ = false;
  bool end_requested_ = false;
  bool said_interrupted_ = false;
  int exit_status_ = 0;

  struct OpenMenu {
    std::string name;
    bool closed = false;
  };
  std::vector<OpenMenu> open_;
};

}  // namespace tevhost

#endif
