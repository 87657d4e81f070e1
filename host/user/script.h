// Session steps: what a user does, one step a line.
//
//   menubar BUTTON          choose a push button of the menu bar
//   menubar MENU BUTTON     the same, naming its menu-bar menu
//   choose BUTTON           choose a button of the open menu
//   invoke MENU BUTTON      run a button's action directly, even inactive
//   pick NAME               pick the item of that name when a pick is asked
//   cancel                  cancel the pick
//   show                    show the menus (or the pick's candidates)
//   quit                    end the session
//   stub NAME STATUS ...    answer the host function NAME from now on
//                           (user/stub.h)
//
// Words are separated by blanks; a word starting with "#" starts a
// comment that runs to the end of the line; empty lines are skipped.
#ifndef TEVHOST_USER_SCRIPT_H
#define TEVHOST_USER_SCRIPT_H

#include <string>
#include <string_view>
#include <vector>

#include "user/stub.h"

namespace tevhost {

enum class StepKind { kNone, kMenubar, kChoose, kInvoke, kPick, kCancel, kShow, kQuit, kStub };

struct Step {
  StepKind kind = StepKind::kNone;
  std::string menu;    // menubar (may be empty), invoke
  std::string button;  // menubar, choose, invoke
  std::string item;    // pick
  Stub stub;           // stub
  int line = 0;        // where the step came from (1 for the first line)

  // The step as a script line: "choose -ex1".
  std::string text() const;
};

// Longest script line, in bytes.
inline constexpr size_t kMaxScriptLine = 1024;

// Whether the word starts a step ("menubar", "choose", ...).
bool is_step_word(std::string_view word);

// One line. Returns false with *error saying what was expected; an empty
// or comment line gives StepKind::kNone.
bool parse_step(std::string_view line, Step* step, std::string* error);

// A whole script. Returns false at the first bad line, with
// *error = "script:LINE: what was expected".
bool parse_script(std::string_view text, std::vector<Step>* steps, std::string* error);

}  // namespace tevhost

#endif
