// A person at a terminal gives the steps: before each step the terminal
// shows what can be done (the menu bar, the open menu with its active and
// inactive buttons, or what can be picked) and reads one line.
//
// Besides the script steps a person may type a button or item name alone,
// or its number in the list shown: in a menu that chooses the button, in a
// pick it picks the item, with no menu open it chooses the menu-bar push
// button. "help" lists the steps. The end of input quits, and so does
// Ctrl-C (an interrupted read).
#ifndef TEVHOST_USER_TERMINAL_H
#define TEVHOST_USER_TERMINAL_H

#include <csignal>
#include <cstdio>

#include "user/menus.h"
#include "user/steps.h"
#include "view/output.h"

namespace tevhost {

class TerminalSource : public StepSource {
 public:
  // Reads the file descriptor; stops reading when the flag (if given) is
  // raised, even while it waits for a line.
  TerminalSource(int in, Output& out, Menus& menus, const volatile std::sig_atomic_t* interrupt)
      : in_(in), out_(out), menus_(menus), interrupt_(interrupt) {}
  bool next(const Ask& ask, Step* step) override;
  bool forgiving() const override { return true; }

 private:
  void show(const Ask& ask);
  // A line as a step, with the shortcuts; false with *error.
  bool interpret(const std::string& line, const Ask& ask, Step* step, std::string* error);
  // The next byte of input; EOF at its end or once interrupted.
  int next_byte();

  int in_;
  Output& out_;
  Menus& menus_;
  const volatile std::sig_atomic_t* interrupt_;
  int line_ = 0;
  char buffer_[4096];
  size_t at_ = 0, end_ = 0;
};

}  // namespace tevhost

#endif
