// Where the user's choices come from while a plug-in runs: a session
// script or a person at a terminal. The host functions that wait for the
// user (the menu loop, picks) ask here.
#ifndef TEVHOST_SESSION_H
#define TEVHOST_SESSION_H

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "menus.h"
#include "script.h"

namespace tevhost {

class Host;

// One thing the user can pick: the name the user gives (unique within one
// pick) and a short description for a person choosing.
struct PickCandidate {
  std::string name;
  std::string description;
};

// Asks for one pick among the candidates of a TevSelect call with the
// filter. Returns the index of the chosen candidate, or -1 when the user
// cancelled the pick (or there is nothing to pick and no one to ask).
int session_pick(const std::string& filter, const std::vector<PickCandidate>& candidates);

// What the session waits for when it asks for the next step.
struct Ask {
  enum Kind { kTop, kMenu, kPick } kind = kTop;
  std::string menu;                                        // kMenu: the open menu
  std::string filter;                                      // kPick
  const std::vector<PickCandidate>* candidates = nullptr;  // kPick
};

// Gives the steps of a session, one at a time.
class StepSource {
 public:
  virtual ~StepSource() = default;
  // The next step; false when there are no more.
  virtual bool next(const Ask& ask, Step* step) = 0;
  // Whether a step that does not fit is only answered (a person tries
  // again) rather than ending the session as a bad script line.
  virtual bool forgiving() const = 0;
};

class Session {
 public:
  explicit Session(Host& host);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Where the steps come from: the script file (or "-", standard input),
  // else a person at the terminal when `interactive`, else no steps at all.
  // False with *error for a script that cannot be read or has a bad line.
  bool prepare(const std::string& script, bool interactive, std::string* error);
  // The steps of the script text (for tests); false with *error as above.
  bool use_script(std::string_view text, std::string* error);
  void use_source(std::unique_ptr<StepSource> source);
  bool interactive() const { return interactive_; }

  Menus& menus() { return menus_; }

  // Runs the steps that come while no menu is open, until the steps end,
  // the user quits or the plug-in asks to end. Returns the exit status.
  int run();

  // The menu loop of TevMenuProcess: steps until the menu is deleted or
  // the session ends. *last_result: the result of the last action run.
  int menu_loop(const std::string& menu, int* last_result);
  // TevMenuDelete: closes the menu whose loop runs (or the menu created
  // last). False when there is none.
  bool delete_current_menu(std::string* name);
  // The menu TevMenuProcess("") runs: the innermost open loop's menu is
  // not eligible; the menu created last is.
  Menu* current_menu();
  bool is_open(std::string_view menu) const;

  int pick(const std::string& filter, const std::vector<PickCandidate>& candidates);

  bool ended() const;
  int exit_status() const { return exit_status_; }

  // Lines showing the menu bar, a menu, or candidates (for "show" and the
  // terminal).
  std::vector<std::string> menubar_lines();
  std::vector<std::string> menu_lines(const Menu& menu);
  static std::vector<std::string> candidate_lines(const std::string& filter,
                                                  const std::vector<PickCandidate>& candidates);

  // A note shown only the first time for that key (a malformed file read
  // many times).
  void note_once(const std::string& key, const std::string& text);

 private:
  bool next_step(const Ask& ask, Step* step);
  // A step that cannot be taken here: a bad script line ends the session
  // (the host exits kExitBadInput); a person is told and asked again.
  void refuse(const Step& step, const std::string& why);
  void show(const Ask& ask);
  // Runs a menubar, choose or invoke step; returns the action's result.
  int run_step(const Step& step, const Ask& ask);
  int run_command(const Step& step);
  int run_button(const Menu& menu, const MenuButton& button, const char* how);

  Host& host_;
  Menus menus_;
  std::unique_ptr<StepSource> source_;
  bool interactive_ = false;
  bool ended_ = false;
  int exit_status_ = 0;

  struct OpenMenu {
    std::string name;
    bool closed = false;
  };
  std::vector<OpenMenu> open_;
  std::set<std::string> noted_;
};

}  // namespace tevhost

#endif
