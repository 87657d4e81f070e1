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

#include <cstdio>

#include "user/menus.h"
#include "user/steps.h"
#include "view/output.h"

namespace tevhost {

class TerminalSource : public StepSource {
 public:
  TerminalSource(std::FILE* in, Output& out, Menus& menus) : in_(in), out_(out), menus_(menus) {}
  bool next(const Ask& ask, Step* step) override;
  bool forgiving() const override { return true; }

 private:
  void show(const Ask& ask);
  // A line as a step, with the shortcuts; false with *error.
  bool interpret(const std::string& line, const Ask& ask, Step* step, std::string* error);

  std::FILE* in_;
  Output& out_;
  Menus& menus_;
  int line_ = 0;
};

}  // namespace tevhost

#endif
