/*
 * Plays a session: steps come from a source (a script, standard input or the terminal) and drive
 * the plug-in's menu-bar commands, menus and picks, with each outcome written to the output. run
 * is the top loop. menu_loop nests a loop while a menu the plug-in opened stays open, and pick
 * loops until a pick is answered. All three read steps through next_step, share quit, show and
 * stub through take_common_step, and report wrong steps through refuse. The open_ stack records
 * the open menus; delete_current_menu marks an entry closed, which ends its menu_loop. The session
 * ends on quit, the end of the steps, a request, an interrupt or a fault in the plug-in.
 */
#include "user/session.h"

#include <unistd.h>

#include <cstdio>
#include <iterator>

#include "base/exit_status.h"
#include "base/text_file.h"
#include "tev/tev_status.h"
#include "user/listing.h"
#include "user/terminal.h"

namespace tevhost {

namespace {

// "E1, E2, E3" (at most 20 names).
std::string names_of(const std::vector<PickCandidate>& candidates) {
  std::string list;
  size_t n = 0;
  for (const PickCandidate& c : candidates) {
    // Stops at the twenty-first candidate: 25 candidates print the first 20 and ", ...", while
    // exactly 20 print all of them.
    if (n++ == 20) return list + ", ...";
    list += (list.empty() ? "" : ", ") + c.name;
  }
  return list.empty() ? "none" : list;
}

std::string button_names(const Menu& menu) {
  std::string list;
  for (const MenuButton& b : menu.buttons) list += (list.empty() ? "" : ", ") + b.name;
  return list.empty() ? "none" : list;
}

}  // namespace

Session::Session(Output& out, PluginSide& plugin)
    : out_(out), plugin_(plugin), source_(std::make_unique<ScriptSource>(std::vector<Step>{})) {}
Session::~Session() = default;

bool Session::prepare(const std::string& script, bool interactive, bool terminal, std::string* error) {
  // A script takes precedence over the terminal; "-" reads the whole of standard input as the
  // script.
  if (!script.empty()) {
    std::string text;
    if (script == "-") {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0) text.append(buf, n);
    } else if (std::string why; !read_text_file(script, &text, &why)) {
      *error = "cannot read the session script " + why;
      return false;
    }
    interactive_ = false;
    return use_script(text, error);
  }
  // The terminal is used only when asked for, or when a terminal is allowed and standard input is
  // one; otherwise the empty source stays.
  if (interactive || (terminal && isatty(STDIN_FILENO))) {
    interactive_ = true;
    source_ = std::make_unique<TerminalSource>(STDIN_FILENO, out_, menus_, interrupt_);
  }
  return true;
}

bool Session::use_script(std::string_view text, std::string* error) {
  std::vector<Step> steps;
  if (!parse_script(text, &steps, error)) return false;
  use_source(std::make_unique<ScriptSource>(std::move(steps)));
  return true;
}

void Session::use_source(std::unique_ptr<StepSource> source) {
  source_ = std::move(source);
  // Clears only ended_, so a new source can run after an earlier one ran out. A requested end, a
  // fault in the plug-in or an interrupt still end the session.
  ended_ = false;
}

bool Session::ended() const { return ended_ || end_requested_ || plugin_.crashed() || interrupted(); }

void Session::request_end(const char* why) {
  // The notice is printed once, however often the end is requested.
  if (!end_requested_) out_.line(std::string("host: ") + why + "; the session ends after this step");
  end_requested_ = true;
}

bool Session::next_step(const Ask& ask, Step* step) {
  // interrupted is checked again after reading, so a step read while an interrupt arrived is not
  // run. Script steps are echoed as "step: ..." because nobody typed them.
  if (!ended() && source_->next(ask, step) && !interrupted()) {
    if (!interactive_) out_.line("step: " + step->text());
    return true;
  }
  if (interrupted() && !said_interrupted_) {
    out_.line("session: interrupted; the session ends as at the end of the steps");
    said_interrupted_ = true;
  }
  ended_ = true;
  return false;
}

void Session::refuse(const Step& step, const std::string& why) {
  // A forgiving source only reports the wrong step and goes on. Any other source ends the session
  // with kExitBadInput and a line on stderr naming the script line.
  if (source_->forgiving()) {
    out_.line("session: " + why);
    return;
  }
  std::string text = "script:" + std::to_string(step.line) + ": " + why;
  out_.line("session: " + text + "; the session ends");
  std::fprintf(stderr, "tevhost: %s\n", text.c_str());
  exit_status_ = kExitBadInput;
  ended_ = true;
}

void Session::show(const Ask& ask) {
  std::vector<std::string> lines;
  if (ask.kind == Ask::kPick) {
    // During a pick, the candidates are shown; otherwise the menu bar is shown, followed by every
    // menu on the open_ stack from the outermost.
    lines = candidate_lines(ask.filter, *ask.candidates);
  } else {
    lines = menubar_lines(menus_);
    for (const OpenMenu& open : open_)
      if (Menu* menu = menus_.find_menu(open.name)) {
        std::vector<std::string> more = menu_lines(*menu);
        lines.insert(lines.end(), more.begin(), more.end());
      }
  }
  for (const std::string& line : lines) out_.line(line);
}

// Steps that mean the same in every loop; false leaves the step to the caller's own switch.
bool Session::take_common_step(const Step& step, const Ask& ask) {
  switch (step.kind) {
    case StepKind::kQuit:
      ended_ = true;
      return true;
    case StepKind::kShow:
      show(ask);
      return true;
    case StepKind::kStub:
      set_stub(step);
      return true;
    default:
      return false;
  }
}

int Session::run() {
  // A default Ask: no menu is open and no pick is asked for.
  Ask top;
  Step step;
  while (next_step(top, &step)) {
    if (take_common_step(step, top)) continue;
    switch (step.kind) {
      case StepKind::kMenubar:
      case StepKind::kInvoke:
        run_step(step, top);
        break;
      case StepKind::kChoose:
        refuse(step, "no menu is open to choose " + step.button +
                         " from; expected menubar BUTTON, invoke MENU BUTTON, show or quit");
        break;
      case StepKind::kPick:
      case StepKind::kCancel:
        refuse(step, "no pick is asked for; expected menubar BUTTON, invoke MENU BUTTON, show or quit");
        break;
      default:
        break;
    }
  }
  // Printed only when nothing set a failing exit status.
  if (end_requested_ && exit_status_ == 0) out_.line("session: ends at the plug-in's request");
  return exit_status_;
}

// The result matters only to menu_loop, which keeps it as *last_result.
int Session::run_step(const Step& step, const Ask& ask) {
  if (step.kind == StepKind::kMenubar) return run_command(step);
  if (step.kind == StepKind::kInvoke) {
    Menu* menu = menus_.find_menu(step.menu);
    if (menu == nullptr) {
      refuse(step, "no menu " + step.menu + " is registered; expected invoke MENU BUTTON");
      return TEV_TK_E_NOT_FOUND;
    }
    // Invoking skips the active flag, so even an inactive button's action runs.
    const MenuButton* button = menu->find(step.button);
    if (button == nullptr) {
      refuse(step,
             "no button " + step.button + " in menu " + menu->name + " (it has " + button_names(*menu) + ")");
      return TEV_TK_E_NOT_FOUND;
    }
    if (button->action == nullptr) {
      refuse(step, "button " + step.button + " of menu " + menu->name + " has no action to invoke");
      return TEV_TK_E_NOT_FOUND;
    }
    return run_button(*menu, *button, "invoked directly");
  }
  // choose: a button of the open menu.
  Menu* menu = menus_.find_menu(ask.menu);
  const MenuButton* button = menu ? menu->find(step.button) : nullptr;
  if (button == nullptr) {
    refuse(step, "no button " + step.button + " in menu " + ask.menu + " (it has " +
                     (menu ? button_names(*menu) : std::string("none")) + ")");
    return TEV_TK_E_NOT_FOUND;
  }
  // Being inactive is reported but not refused, so a script does not end here.
  if (!button->active) {
    // A person could not press it either; the session goes on.
    out_.line("menu: " + button->name + " of menu " + menu->name + " is inactive and cannot be chosen");
    return TEV_TK_CANT_ACCESS;
  }
  if (button->action == nullptr) {
    out_.line("menu: " + button->name + " of menu " + menu->name + " has no action; nothing happens");
    return TEV_TK_NO_ERROR;
  }
  return run_button(*menu, *button, "chosen");
}

int Session::run_button(const Menu& menu, const MenuButton& button, const char* how) {
  // Copies: the action may register the menu anew.
  std::string menu_name = menu.name, button_name = button.name;
  TevAction action = button.action;
  TevWord app_data = button.app_data, app_int = button.app_int;
  out_.line("menu: " + menu_name + " " + button_name + " " + how + "; its action runs");
  // Every call goes through plugin_, which records the role and arguments; after a fault, the
  // session's ended check stops further steps.
  int result =
      plugin_.call({"action of " + menu_name + " " + button_name, reinterpret_cast<const void*>(action),
                    std::to_string(app_data) + ", " + std::to_string(app_int)},
                   [&] { return action(app_data, app_int); });
  out_.line("menu: " + menu_name + " " + button_name + " returned " + std::to_string(result));
  return result;
}

void Session::set_stub(const Step& step) {
  Stub stub = step.stub;
  // Tells where the stub came from, for reports about it.
  stub.origin = interactive_ ? "the terminal" : "script line " + std::to_string(step.line);
  std::string why = "the host keeps no stubs";
  // Refused when no stub store is set or the store rejects the stub; why then holds the store's
  // reason.
  if (stubs_ == nullptr || !stubs_->set_stub(stub, &why)) refuse(step, why);
}

int Session::run_command(const Step& step) {
  bool ambiguous = false;
  // With an empty step.menu, the name must be unique on the menu bar; ambiguous separates "more
  // than one" from "none".
  MenubarButton* button = menus_.find_menubar_button(step.menu, step.button, &ambiguous);
  if (button == nullptr) {
    std::string names;
    for (const MenubarMenu& m : menus_.menubar())
      for (const MenubarButton& b : m.buttons) names += (names.empty() ? "" : ", ") + m.name + " " + b.name;
    refuse(step, ambiguous ? "push button " + step.button +
                                 " is on more than one menu-bar menu; expected menubar MENU BUTTON"
                           : "no push button " + step.button +
                                 (step.menu.empty() ? std::string() : " on menu-bar menu " + step.menu) +
                                 " (the menu bar has " + (names.empty() ? std::string("none") : names) + ")");
    return TEV_TK_E_NOT_FOUND;
  }
  std::string button_name = button->name;
  // The command is found by the button's identifier, not by its name.
  Command* found = menus_.find_command(button->command_id);
  if (found == nullptr) {
    out_.line("menu: push button " + button_name + " runs no registered command (identifier " +
              std::to_string(button->command_id) + "); nothing happens");
    return TEV_TK_E_NOT_FOUND;
  }
  Command command = *found;  // the action may register more commands
  if (command.access != nullptr) {
    // The access function is called with 0. Only the answer kAccessAvailable lets the command run;
    // any other answer gives TEV_TK_CANT_ACCESS.
    int access = plugin_.call(
        {"access function of " + command.name, reinterpret_cast<const void*>(command.access), "0"},
        [&] { return command.access(0); });
    if (access != kAccessAvailable) {
      out_.line("menu: command " + command.name + " is not available (its access function answered " +
                std::to_string(access) + "); not run");
      return TEV_TK_CANT_ACCESS;
    }
  }
  // A command with no action succeeds quietly, with nothing logged.
  if (command.action == nullptr) return TEV_TK_NO_ERROR;
  out_.line("menu: push button " + button_name + " runs command " + command.name);
  int result =
      plugin_.call({"command " + command.name, reinterpret_cast<const void*>(command.action), "0, 0"},
                   [&] { return command.action(0, 0); });
  out_.line("menu: command " + command.name + " returned " + std::to_string(result));
  return result;
}

bool Session::is_open(std::string_view menu) const {
  for (const OpenMenu& open : open_)
    if (open.name == menu) return true;
  return false;
}

Menu* Session::current_menu() { return menus_.last_created(); }

bool Session::delete_current_menu(std::string* name) {
  // Closes the innermost open menu that is not yet closed, searching from the back, and clears its
  // created flag so last_created no longer returns it.
  for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
    if (it->closed) continue;
    it->closed = true;
    *name = it->name;
    if (Menu* menu = menus_.find_menu(it->name)) menu->created = false;
    return true;
  }
  // With no open menu left, the menu created last is treated as deleted instead; false only when
  // there is none.
  Menu* menu = menus_.last_created();
  if (menu == nullptr) return false;
  menu->created = false;
  *name = menu->name;
  return true;
}

int Session::menu_loop(const std::string& name, int* last_result) {
  *last_result = 0;
  // depth indexes this loop's own entry. Nested loops push above it and remove their entries
  // before returning, so open_[depth - 1] stays this menu.
  open_.push_back({name, false});
  const size_t depth = open_.size();
  if (Menu* menu = menus_.find_menu(name)) {
    std::string list;
    for (const MenuButton& b : menu->buttons) list += (list.empty() ? "" : ", ") + b.summary();
    out_.line("menu: " + name + " opens: " + list);
  }
  Ask ask;
  ask.kind = Ask::kMenu;
  ask.menu = name;
  Step step;
  // Runs until something closes this menu's entry, for example an action that deletes it, or until
  // the steps end.
  while (!open_[depth - 1].closed && next_step(ask, &step)) {
    if (take_common_step(step, ask)) continue;
    switch (step.kind) {
      case StepKind::kMenubar:
      case StepKind::kInvoke:
      case StepKind::kChoose:
        *last_result = run_step(step, ask);
        break;
      case StepKind::kPick:
      case StepKind::kCancel:
        refuse(step, "no pick is asked for; menu " + name +
                         " is open: expected choose BUTTON, invoke MENU BUTTON, "
                         "menubar BUTTON, show or quit");
        break;
      default:
        break;
    }
  }
  bool closed = open_[depth - 1].closed;
  // Drops this menu's entry from the stack.
  open_.resize(depth - 1);
  out_.line("menu: " + name + (closed ? " closes" : " is left; the session has ended"));
  // TEV_TK_USER_ABORT tells the caller the menu was never closed but the session ran out of steps.
  return closed ? TEV_TK_NO_ERROR : TEV_TK_USER_ABORT;
}

int Session::pick(const std::string& filter, const std::vector<PickCandidate>& candidates) {
  out_.line("pick: " + filter + " asked for (" + std::to_string(candidates.size()) + " to choose from)");
  Ask ask;
  ask.kind = Ask::kPick;
  ask.filter = filter;
  ask.candidates = &candidates;
  Step step;
  // Returns the index of the first candidate whose name matches, so with duplicate names the first
  // one wins; -1 means cancelled or no answer.
  while (next_step(ask, &step)) {
    if (take_common_step(step, ask)) continue;
    switch (step.kind) {
      case StepKind::kPick:
        for (size_t i = 0; i < candidates.size(); ++i)
          if (candidates[i].name == step.item) {
            // TevSelect tells what was picked.
            return static_cast<int>(i);
          }
        refuse(step, "no " + step.item + " to pick for " + filter + " (there are " + names_of(candidates) +
                         "); expected pick NAME or cancel");
        break;
      case StepKind::kCancel:
        return -1;
      default:
        // menubar, choose and invoke are refused while a pick is asked for.
        refuse(step, "a pick of " + filter + " is asked for; expected pick NAME or cancel");
        break;
    }
  }
  // Reached when the session ends during a pick; it counts as a cancel.
  out_.line("pick: no step answers it; the session has ended");
  return -1;
}

}  // namespace tevhost
