/*
 * Supplies the user's steps to a running plug-in and carries them out. The steps come from a
 * script, a terminal, or nowhere. Session::run handles steps while no menu is open. menu_loop
 * nests a loop per open menu for TevMenuProcess, keeping a stack in open_. pick answers TevSelect.
 * Each loop asks next_step, which latches ended_ once the source runs dry, a quit arrives or the
 * host asks to end, so every open loop unwinds in turn. A step that does not fit is refused: from
 * a script this ends the session with kExitBadInput, while a person is told and asked again.
 */
#include "session.h"

#include <unistd.h>

#include <cstdio>
#include <iterator>

#include "call.h"
#include "host.h"
#include "terminal.h"
#include "tev/tev_status.h"
#include "text_util.h"

namespace tevhost {

namespace {

// The steps of a script, in order.
class ScriptSource : public StepSource {
 public:
  // The Ask is ignored: the steps are handed out in file order, and at_ counts those already
  // given.
  explicit ScriptSource(std::vector<Step> steps) : steps_(std::move(steps)) {}
  bool next(const Ask&, Step* step) override {
    if (at_ >= steps_.size()) return false;
    *step = steps_[at_++];
    return true;
  }
  // Not forgiving, so a script step that cannot be taken ends the session.
  bool forgiving() const override { return false; }

 private:
  std::vector<Step> steps_;
  size_t at_ = 0;
};

// No steps: the plug-in starts and stops.
class NoSteps : public StepSource {
 public:
  // With no steps, the first next_step marks the session ended, and the plug-in is started and
  // stopped without input.
  bool next(const Ask&, Step*) override { return false; }
  bool forgiving() const override { return false; }
};

// "E1, E2, E3" (at most 20 names).
std::string names_of(const std::vector<PickCandidate>& candidates) {
  // The list is cut at 21 or more candidates: 25 candidates give the first 20 names followed by ",
  // ...". An empty list gives "none".
  std::string list;
  size_t n = 0;
  for (const PickCandidate& c : candidates) {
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

// Reaches the session through current_host(), for host functions that hold no Session of their
// own.
int session_pick(const std::string& filter, const std::vector<PickCandidate>& candidates) {
  return current_host().session().pick(filter, candidates);
}

Session::Session(Host& host) : host_(host), source_(std::make_unique<NoSteps>()) {}
Session::~Session() = default;

// A script takes precedence over a terminal. A terminal on standard input makes the session
// interactive even without the flag. With neither, the NoSteps source set by the constructor
// stays.
bool Session::prepare(const std::string& script, bool interactive, std::string* error) {
  if (!script.empty()) {
    std::string text;
    if (script == "-") {
      char buf[4096];
      // "-" reads standard input until fread returns 0.
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0) text.append(buf, n);
    } else if (std::string why; !read_text_file(script, &text, &why)) {
      *error = "cannot read the session script " + script;
      return false;
    }
    interactive_ = false;
    return use_script(text, error);
  }
  if (interactive || isatty(STDIN_FILENO)) {
    interactive_ = true;
    source_ = std::make_unique<TerminalSource>(stdin, host_.out(), *this);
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
  // Clearing ended_ lets a fresh source give steps after an earlier one ran out.
  ended_ = false;
}

// The plug-in's request to end, held by the host, ends the session just as a quit does.
bool Session::ended() const { return ended_ || host_.end_requested(); }

void Session::note_once(const std::string& key, const std::string& text) {
  // insert's second member is true only for a new key, so each key's note is shown once.
  if (noted_.insert(key).second) host_.out().note(text);
}

// Once ended, the source is not asked again. A source that runs out latches ended_ for every loop
// above. Script steps are echoed so the transcript shows what was taken; a person's typed steps
// are not.
bool Session::next_step(const Ask& ask, Step* step) {
  if (ended()) return false;
  if (!source_->next(ask, step)) {
    ended_ = true;
    return false;
  }
  if (!interactive_) host_.out().line("step: " + step->text());
  return true;
}

void Session::refuse(const Step& step, const std::string& why) {
  if (source_->forgiving()) {
    host_.out().line("session: " + why);
    return;
  }
  std::string text = "script:" + std::to_string(step.line) + ": " + why;
  host_.out().line("session: " + text + "; the session ends");
  std::fprintf(stderr, "tevhost: %s\n", text.c_str());
  exit_status_ = kExitBadInput;
  ended_ = true;
}

// The first line joins the menu-bar labels with " | ", such as "File | Edit | View | Tools | Help"
// for the host's own menus. Each push button then gets a line, with "no command" when its command
// id is not registered.
std::vector<std::string> Session::menubar_lines() {
  std::vector<std::string> lines;
  std::string bar;
  for (const MenubarMenu& m : menus_.menubar()) bar += (bar.empty() ? "" : " | ") + m.label;
  lines.push_back("menu bar: " + bar);
  for (const MenubarMenu& m : menus_.menubar())
    for (const MenubarButton& b : m.buttons) {
      Command* command = menus_.find_command(b.command_id);
      lines.push_back("  " + m.name + " " + b.name + " " + tevhost::quoted(b.label) + " runs " +
                      (command ? command->name : "no command"));
    }
  return lines;
}

// Buttons are numbered from 1, in registration order.
std::vector<std::string> Session::menu_lines(const Menu& menu) {
  std::vector<std::string> lines;
  lines.push_back("menu " + menu.name + ":");
  int n = 0;
  for (const MenuButton& b : menu.buttons) {
    std::string line = "  " + std::to_string(++n) + ". " + b.name;
    if (!b.label.empty()) line += "  " + b.label;
    if (!b.active) line += "  (inactive)";
    if (b.action == nullptr) line += "  (no action)";
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Session::candidate_lines(const std::string& filter,
                                                  const std::vector<PickCandidate>& candidates) {
  std::vector<std::string> lines;
  lines.push_back("pick " + filter + ": " + std::to_string(candidates.size()) + " to choose from");
  int n = 0;
  for (const PickCandidate& c : candidates)
    lines.push_back("  " + std::to_string(++n) + ". " + c.name +
                    (c.description.empty() ? "" : "  " + c.description));
  return lines;
}

// During a pick, the candidates are listed; ask.candidates is set only for kPick. Otherwise the
// menu bar is listed, followed by every open menu that is still registered, outermost first.
void Session::show(const Ask& ask) {
  std::vector<std::string> lines;
  if (ask.kind == Ask::kPick) {
    lines = candidate_lines(ask.filter, *ask.candidates);
  } else {
    lines = menubar_lines();
    for (const OpenMenu& open : open_)
      if (Menu* menu = menus_.find_menu(open.name)) {
        std::vector<std::string> more = menu_lines(*menu);
        lines.insert(lines.end(), more.begin(), more.end());
      }
  }
  for (const std::string& line : lines) host_.out().line(line);
}

// The top loop takes only menubar, invoke, show and quit. A choose, pick or cancel step has
// nothing to answer here and is refused.
int Session::run() {
  Ask top;
  Step step;
  while (next_step(top, &step)) {
    switch (step.kind) {
      case StepKind::kQuit:
        ended_ = true;
        break;
      case StepKind::kShow:
        show(top);
        break;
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
      case StepKind::kNone:
        break;
    }
  }
  // This is said only when no refused step set the exit status.
  if (host_.end_requested() && exit_status_ == 0) host_.out().line("session: ends at the plug-in's request");
  return exit_status_;
}

// invoke addresses any registered menu by name, whether or not it is open, and refuses a button
// without an action. choose addresses the menu of the loop that asked. An inactive or actionless
// button there is only reported: it returns a status, and the session goes on.
int Session::run_step(const Step& step, const Ask& ask) {
  if (step.kind == StepKind::kMenubar) return run_command(step);
  if (step.kind == StepKind::kInvoke) {
    Menu* menu = menus_.find_menu(step.menu);
    if (menu == nullptr) {
      refuse(step, "no menu " + step.menu + " is registered; expected invoke MENU BUTTON");
      return TEV_TK_E_NOT_FOUND;
    }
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
  // The open menu may no longer be registered. Then there is no button, and the refusal lists
  // "none".
  const MenuButton* button = menu ? menu->find(step.button) : nullptr;
  if (button == nullptr) {
    refuse(step, "no button " + step.button + " in menu " + ask.menu + " (it has " +
                     (menu ? button_names(*menu) : std::string("none")) + ")");
    return TEV_TK_E_NOT_FOUND;
  }
  if (!button->active) {
    // A person could not press it either; the session goes on.
    host_.out().line("menu: " + button->name + " of menu " + menu->name +
                     " is inactive and cannot be chosen");
    return TEV_TK_CANT_ACCESS;
  }
  if (button->action == nullptr) {
    host_.out().line("menu: " + button->name + " of menu " + menu->name + " has no action; nothing happens");
    return TEV_TK_NO_ERROR;
  }
  return run_button(*menu, *button, "chosen");
}

int Session::run_button(const Menu& menu, const MenuButton& button, const char* how) {
  // Copies: the action may register the menu anew.
  std::string menu_name = menu.name, button_name = button.name;
  TevAction action = button.action;
  TevWord app_data = button.app_data, app_int = button.app_int;
  host_.out().line("menu: " + menu_name + " " + button_name + " " + how + "; its action runs");
  // The label, the action's address and its arguments as text go to call_plugin beside the lambda
  // that makes the call. The action's return value becomes the step's result.
  int result = call_plugin(
      host_, "action of " + menu_name + " " + button_name, reinterpret_cast<const void*>(action),
      std::to_string(app_data) + ", " + std::to_string(app_int), [&] { return action(app_data, app_int); });
  host_.out().line("menu: " + menu_name + " " + button_name + " returned " + std::to_string(result));
  return result;
}

// With no menu named in the step, every menu-bar menu is searched. A button name found twice makes
// the step ambiguous, and the refusal asks for the menu's name.
int Session::run_command(const Step& step) {
  bool ambiguous = false;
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
  Command* found = menus_.find_command(button->command_id);
  // A button whose command id matches no registered command is reported, not refused, so the
  // session continues.
  if (found == nullptr) {
    host_.out().line("menu: push button " + button_name + " runs no registered command (identifier " +
                     std::to_string(button->command_id) + "); nothing happens");
    return TEV_TK_E_NOT_FOUND;
  }
  Command command = *found;  // the action may register more commands
  if (command.access != nullptr) {
    // The access function is asked with 0; any answer other than kAccessAvailable keeps the
    // command from running.
    int access =
        call_plugin(host_, "access function of " + command.name,
                    reinterpret_cast<const void*>(command.access), "0", [&] { return command.access(0); });
    if (access != kAccessAvailable) {
      host_.out().line("menu: command " + command.name + " is not available (its access function answered " +
                       std::to_string(access) + "); not run");
      return TEV_TK_CANT_ACCESS;
    }
  }
  // A command without an action does nothing, writes no line and counts as success.
  if (command.action == nullptr) return TEV_TK_NO_ERROR;
  host_.out().line("menu: push button " + button_name + " runs command " + command.name);
  int result = call_plugin(host_, "command " + command.name, reinterpret_cast<const void*>(command.action),
                           "0, 0", [&] { return command.action(0, 0); });
  host_.out().line("menu: command " + command.name + " returned " + std::to_string(result));
  return result;
}

bool Session::is_open(std::string_view menu) const {
  for (const OpenMenu& open : open_)
    if (open.name == menu) return true;
  return false;
}

Menu* Session::current_menu() { return menus_.last_created(); }

// Closes the innermost loop not already closed; that loop's while condition then stops it after
// the current step. With no open loop, the menu created last is only marked not created.
bool Session::delete_current_menu(std::string* name) {
  for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
    if (it->closed) continue;
    it->closed = true;
    *name = it->name;
    if (Menu* menu = menus_.find_menu(it->name)) menu->created = false;
    return true;
  }
  Menu* menu = menus_.last_created();
  if (menu == nullptr) return false;
  menu->created = false;
  *name = menu->name;
  return true;
}

// Each call pushes its own entry, and depth - 1 stays its index because nested loops push above it
// and pop back. An index is kept rather than a reference because a nested push_back may move the
// vector. *last_result changes only for menubar, invoke and choose steps.
int Session::menu_loop(const std::string& name, int* last_result) {
  *last_result = 0;
  open_.push_back({name, false});
  const size_t depth = open_.size();
  if (Menu* menu = menus_.find_menu(name)) {
    std::string list;
    for (const MenuButton& b : menu->buttons) list += (list.empty() ? "" : ", ") + b.summary();
    host_.out().line("menu: " + name + " opens: " + list);
  }
  Ask ask;
  ask.kind = Ask::kMenu;
  ask.menu = name;
  Step step;
  // The loop stops when an action deletes this menu, or when the session ends through a quit, the
  // source running dry, a refused script step or the plug-in's request.
  while (!open_[depth - 1].closed && next_step(ask, &step)) {
    switch (step.kind) {
      case StepKind::kQuit:
        ended_ = true;
        break;
      case StepKind::kShow:
        show(ask);
        break;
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
      case StepKind::kNone:
        break;
    }
  }
  bool closed = open_[depth - 1].closed;
  // Any entries left above this loop's own are dropped with it.
  open_.resize(depth - 1);
  host_.out().line("menu: " + name + (closed ? " closes" : " is left; the session has ended"));
  // TEV_TK_USER_ABORT tells the caller that the menu was left because the session ended, not
  // because it was deleted.
  return closed ? TEV_TK_NO_ERROR : TEV_TK_USER_ABORT;
}

// Returns the index of the first candidate whose name equals the step's item: with A, B, C, "pick
// B" gives 1. A cancel, a quit or the end of the steps gives -1.
int Session::pick(const std::string& filter, const std::vector<PickCandidate>& candidates) {
  host_.out().line("pick: " + filter + " asked for (" + std::to_string(candidates.size()) +
                   " to choose from)");
  Ask ask;
  ask.kind = Ask::kPick;
  ask.filter = filter;
  ask.candidates = &candidates;
  Step step;
  while (next_step(ask, &step)) {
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
      case StepKind::kShow:
        show(ask);
        break;
      case StepKind::kQuit:
        ended_ = true;
        break;
      default:
        refuse(step, "a pick of " + filter + " is asked for; expected pick NAME or cancel");
        break;
    }
  }
  host_.out().line("pick: no step answers it; the session has ended");
  return -1;
}

}  // namespace tevhost
