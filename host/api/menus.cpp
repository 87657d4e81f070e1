// Host functions of the menu bar, commands and menus.
#include <string>

#include "api/api.h"
#include "api/args.h"
#include "api/call.h"
#include "api/host.h"
#include "api/messages.h"
#include "base/paths.h"
#include "base/plugin_text.h"
#include "base/text_file.h"
#include "base/text_util.h"
#include "user/session.h"

namespace tevhost::api {

namespace {

// A text argument the function needs: false (and a note) when it is null,
// unterminated or empty.
bool need_text(Call& call, const char* what, const char* text, std::string* value) {
  // narrow_text clears ok when the text has no terminator; text_problem then weighs null,
  // unterminated and empty together and returns a description, or null when the text is usable.
  bool ok = true;
  *value = narrow_text(text, &ok);
  if (const char* problem = text_problem(text, ok, value->empty())) {
    call.note(std::string("the ") + what + " is " + problem);
    return false;
  }
  return true;
}

// The label of a menu-bar menu or button: its key's message, else the key.
std::string ui_label(Call& call, const TevWchar* msg_file, const char* text_dir, const std::string& key) {
  std::string text;
  // A failed lookup still leaves find_message's note on the call, but the label falls back to the
  // key itself, so a missing message file or key never fails the function that asked.
  return find_message(call, msg_file, text_dir, key.c_str(), &text) == TEV_TK_NO_ERROR ? text : key;
}

}  // namespace

int TevMenubarMenuAdd(TevWord ctx, const char* menu, const char* label_key, const char* neighbour,
                      int right_of_neighbour, const TevWchar* msg_file, const char* text_dir) {
  Call call("TevMenubarMenuAdd", ctx, menu, label_key, neighbour, right_of_neighbour, msg_file, text_dir);
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  std::string name, key;
  if (!need_text(call, "menu name", menu, &name) || !need_text(call, "label key", label_key, &key))
    return call.result(TEV_TK_BAD_INPUTS);
  // The neighbour is optional: an empty name skips the search below and the menu goes to the end
  // of the bar.
  std::string near = narrow_text(neighbour);
  Menus& menus = call.host().session().menus();
  // Names on the menu bar are unique; a duplicate is refused before anything is inserted.
  if (menus.find_menubar_menu(name) != nullptr)
    return call.fail(TEV_TK_E_FOUND, "the menu bar already has a menu " + name);
  std::vector<MenubarMenu>& bar = menus.menubar();
  auto at = bar.end();
  if (!near.empty()) {
    // The loop does not stop at a match, so the last menu of that name decides. For example, with
    // the bar A, B, C and neighbour B: right of it gives the position of C, so the new menu lands
    // between B and C; left gives B's own position, so it lands before B.
    for (auto it = bar.begin(); it != bar.end(); ++it)
      if (it->name == near) at = right_of_neighbour ? it + 1 : it;
    // A match on the last menu with right_of_neighbour also leaves the position at end(), so the
    // second lookup keeps that case from being noted as a missing neighbour.
    if (at == bar.end() && menus.find_menubar_menu(near) == nullptr)
      call.note("no menu " + near + " on the menu bar to place " + name + " beside; placed at the end");
  }
  // Menus added here are never built in, which is what lets TevMenubarmenuPushbuttonAdd put
  // buttons on them.
  MenubarMenu added{name, ui_label(call, msg_file, text_dir, key), false, {}};
  bar.insert(at, added);
  call.host().out().line(
      "menu: menu-bar menu " + name + " " + tevhost::quoted(added.label) + " added" +
      (near.empty() ? std::string() : (right_of_neighbour ? " right of " : " left of ") + near));
  return call.result(TEV_TK_NO_ERROR);
}

int TevCmdActionAdd(TevWord ctx, const char* name, TevAction action, int priority, TevAccessFunction access,
                    int non_active_window, int accessory_window, TevWord* command_id) {
  Call call("TevCmdActionAdd", ctx, name, show_function(action), priority, show_function(access),
            non_active_window, accessory_window, out(command_id, "command_id"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  std::string command_name;
  if (!need_text(call, "command name", name, &command_name)) return call.result(TEV_TK_BAD_INPUTS);
  // The access function is not checked and may be null; only the action and the output address
  // must be given.
  if (action == nullptr || command_id == nullptr)
    return call.fail(TEV_TK_BAD_INPUTS, std::string("the ") + (action == nullptr ? "action" : "command_id") +
                                            " of command " + command_name + " is null");
  Menus& menus = call.host().session().menus();
  // Command names are unique; a second registration under the same name fails with TEV_TK_E_FOUND
  // and leaves the first in place.
  if (menus.find_command(command_name) != nullptr)
    return call.fail(TEV_TK_E_FOUND, "a command " + command_name + " is already registered");
  // The 0 in the last field is not what the caller gets: *command_id is read from the command that
  // add_command returns.
  Command& command =
      menus.add_command({command_name, action, priority, access, non_active_window, accessory_window, 0});
  *command_id = command.id;
  call.host().out().line("menu: command " + command_name + " registered");
  return call.result(TEV_TK_NO_ERROR, "command_id=" + std::to_string(command.id));
}

int TevMenubarmenuPushbuttonAdd(TevWord ctx, const char* parent_menu, const char* button,
                                const char* label_key, const char* help_key, const char* neighbour,
                                int right_of_neighbour, TevWord command_id, const TevWchar* msg_file,
                                const char* text_dir) {
  Call call("TevMenubarmenuPushbuttonAdd", ctx, parent_menu, button, label_key, help_key, neighbour,
            right_of_neighbour, static_cast<unsigned>(command_id), msg_file, text_dir);
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  std::string parent, name, key;
  if (!need_text(call, "parent menu", parent_menu, &parent) ||
      !need_text(call, "button name", button, &name) || !need_text(call, "label key", label_key, &key))
    return call.result(TEV_TK_BAD_INPUTS);
  Menus& menus = call.host().session().menus();
  // The menu is found by name among the menu-bar menus, not among the menus registered from menu
  // files.
  MenubarMenu* menu = menus.find_menubar_menu(parent);
  if (menu == nullptr) return call.fail(TEV_TK_E_NOT_FOUND, "no menu " + parent + " on the menu bar");
  // Buttons go only on menus a plug-in added, never on the host's own.
  if (menu->builtin) return call.fail(TEV_TK_CANT_MODIFY, parent + " is one of the host's own menus");
  // Button names are unique within one menu; the same name may appear on different menus.
  for (const MenubarButton& b : menu->buttons)
    if (b.name == name) return call.fail(TEV_TK_E_FOUND, "menu " + parent + " already has a button " + name);
  // The command is found by the identifier TevCmdActionAdd handed out, so the command must be
  // registered before the button is added.
  Command* command = menus.find_command(command_id);
  if (command == nullptr)
    return call.fail(TEV_TK_E_NOT_FOUND, "no command has the identifier " + std::to_string(command_id));
  MenubarButton added{name, ui_label(call, msg_file, text_dir, key), {}, command_id};
  std::string help = narrow_text(help_key);
  // The help key is optional; with none, help stays empty, and a missing message falls back to the
  // key as the label does.
  if (!help.empty()) added.help = ui_label(call, msg_file, text_dir, help);
  auto at = menu->buttons.end();
  std::string near = narrow_text(neighbour);
  // Unlike the menu-bar placement, a neighbour that matches no button places the new one at the
  // end without a note.
  for (auto it = menu->buttons.begin(); !near.empty() && it != menu->buttons.end(); ++it)
    if (it->name == near) at = right_of_neighbour ? it + 1 : it;
  menu->buttons.insert(at, added);
  call.host().out().line("menu: push button " + name + " " + tevhost::quoted(added.label) + " on " + parent +
                         " runs command " + command->name);
  return call.result(TEV_TK_NO_ERROR);
}

int TevMenuFileRegister(TevWord ctx, const char* menu, const char* menu_file, int* menu_id,
                        const char* menus_dir) {
  Call call("TevMenuFileRegister", ctx, menu, menu_file, out(menu_id, "menu_id"), menus_dir);
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  std::string name, file;
  if (!need_text(call, "menu name", menu, &name) || !need_text(call, "menu file", menu_file, &file))
    return call.result(TEV_TK_BAD_INPUTS);
  bool ok = true;
  // A null or unterminated directory is refused with TEV_TK_INVALID_DIR rather than
  // TEV_TK_BAD_INPUTS.
  std::string dir = narrow_text(menus_dir, &ok);
  if (menus_dir == nullptr || !ok)
    return call.fail(TEV_TK_INVALID_DIR, "no menus directory came with the call");
  std::string path = join_path(dir, file);
  std::string text, why;
  // On a read failure the status is the same either way; only the note differs, telling a missing
  // directory apart from an unreadable file.
  if (!read_text_file(path, &text, &why))
    return call.fail(TEV_TK_CANT_OPEN, directory_missing(dir) ? "the menus directory " +
                                                                    quoted(posix_dir(dir)) + " does not exist"
                                                              : "cannot read the menu file " + why);
  std::vector<MenuButton> buttons;
  std::string error;
  int status = parse_menu_file(text, path, name, &buttons, &error);
  // The parser's own status is passed on unchanged, with its error as the note, and nothing is
  // registered.
  if (status != TEV_TK_NO_ERROR) {
    call.note(error);
    return call.result(status);
  }
  Session& session = call.host().session();
  // Registering again while that menu's loop runs is allowed and only noted.
  if (session.is_open(name)) call.note("menu " + name + " is registered anew while its menu loop runs");
  Menu& registered = session.menus().register_menu(name, file, std::move(buttons));
  // Unlike command_id, menu_id is optional; a null address only drops the id from the result.
  if (menu_id != nullptr) *menu_id = registered.id;
  call.host().out().line("menu: menu " + name + " read from " + file + " (" +
                         std::to_string(registered.buttons.size()) + " buttons)");
  return call.result(TEV_TK_NO_ERROR, menu_id ? "menu_id=" + std::to_string(registered.id) : "");
}

namespace {

// The menu and its button for the functions that name both.
MenuButton* find_button(Call& call, const char* menu, const char* button, int* status) {
  // Every path sets *status, so callers can return it as it stands whenever the button is null.
  std::string menu_name, button_name;
  if (!need_text(call, "menu name", menu, &menu_name) ||
      !need_text(call, "button name", button, &button_name)) {
    *status = TEV_TK_BAD_INPUTS;
    return nullptr;
  }
  Menu* found = call.host().session().menus().find_menu(menu_name);
  if (found == nullptr) {
    call.note("no menu " + menu_name + " is registered");
    *status = TEV_TK_E_NOT_FOUND;
    return nullptr;
  }
  MenuButton* b = found->find(button_name);
  if (b == nullptr) {
    call.note("menu " + menu_name + " has no button " + button_name);
    *status = TEV_TK_E_NOT_FOUND;
    return nullptr;
  }
  *status = TEV_TK_NO_ERROR;
  return b;
}

// fn names the entry point in the trace, so activating and deactivating share one body.
int set_active(const char* fn, TevWord ctx, const char* menu, const char* button, bool active) {
  Call call(fn, ctx, menu, button);
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  int status = 0;
  MenuButton* b = find_button(call, menu, button, &status);
  if (b == nullptr) return call.result(status);
  // A line is written only when the state changes; setting the state it already has succeeds
  // without output.
  if (b->active != active)
    call.host().out().line("menu: " + std::string(menu) + " " + b->name +
                           (active ? " activated" : " deactivated"));
  b->active = active;
  return call.result(TEV_TK_NO_ERROR);
}

}  // namespace

int TevMenubuttonActionSet(TevWord ctx, const char* menu, const char* button, TevAction action,
                           TevWord app_data, TevWord app_int) {
  Call call("TevMenubuttonActionSet", ctx, menu, button, show_function(action),
            static_cast<unsigned>(app_data), static_cast<unsigned>(app_int));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  int status = 0;
  MenuButton* b = find_button(call, menu, button, &status);
  if (b == nullptr) return call.result(status);
  // The button is looked up first, so a missing menu or button is reported as not found even when
  // the action is null too.
  if (action == nullptr)
    return call.fail(TEV_TK_BAD_INPUTS, "the action of " + std::string(menu) + " " + b->name + " is null");
  // The action and both app words are replaced together, and only after every check has passed.
  b->action = action;
  b->app_data = app_data;
  b->app_int = app_int;
  return call.result(TEV_TK_NO_ERROR);
}

int TevMenuCreate(TevWord ctx, int menu_type, const char* menu, int* menu_id) {
  Call call("TevMenuCreate", ctx, menu_type, menu, out(menu_id, "menu_id"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  std::string name;
  if (!need_text(call, "menu name", menu, &name)) return call.result(TEV_TK_BAD_INPUTS);
  Menus& menus = call.host().session().menus();
  // A menu must be registered from its file before it can be created; creating sets its type and
  // marks it created, and menu_type is taken as given.
  Menu* found = menus.find_menu(name);
  if (found == nullptr)
    return call.fail(TEV_TK_E_NOT_FOUND,
                     "no menu " + name + " is registered (TevMenuFileRegister comes first)");
  found->type = menu_type;
  menus.mark_created(*found);
  if (menu_id != nullptr) *menu_id = found->id;
  call.host().out().line("menu: menu " + name + " created");
  return call.result(TEV_TK_NO_ERROR, menu_id ? "menu_id=" + std::to_string(found->id) : "");
}

int TevMenubuttonActivate(TevWord ctx, const char* menu, const char* button) {
  return set_active("TevMenubuttonActivate", ctx, menu, button, true);
}

int TevMenubuttonDeactivate(TevWord ctx, const char* menu, const char* button) {
  return set_active("TevMenubuttonDeactivate", ctx, menu, button, false);
}

int TevMenuProcess(TevWord ctx, const char* menu, int* action_result) {
  Call call("TevMenuProcess", ctx, menu, out(action_result, "action_result"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  bool ok = true;
  std::string name = narrow_text(menu, &ok);
  // A null menu is accepted: like an empty name, it runs the session's current menu; only an
  // unterminated name is refused.
  if (!ok && menu != nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the menu name is not terminated");
  Session& session = call.host().session();
  Menu* found = name.empty() ? session.current_menu() : session.menus().find_menu(name);
  // A menu that is registered but was never passed to TevMenuCreate cannot be run.
  if (found == nullptr || !found->created)
    return call.fail(TEV_TK_E_NOT_FOUND, name.empty() ? std::string("no menu is created to run")
                                                      : "menu " + name + " is not created");
  // A menu whose loop is already open cannot be started again, which keeps an action from
  // re-entering its own menu's loop.
  if (session.is_open(found->name))
    return call.fail(TEV_TK_E_IN_USE, "the loop of menu " + found->name + " runs already");
  int last = 0;
  // The loop's status becomes the result, and last holds the result of the last action it ran,
  // handed out only if an address was given.
  int status = session.menu_loop(found->name, &last);
  if (action_result != nullptr) *action_result = last;
  return call.result(status, action_result ? "action_result=" + std::to_string(last) : "");
}

int TevMenuDelete(TevWord ctx) {
  Call call("TevMenuDelete", ctx);
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  std::string name;
  // Only the session's current menu can be deleted; its name comes back so the output can say
  // which one went.
  if (!call.host().session().delete_current_menu(&name))
    return call.fail(TEV_TK_E_NOT_FOUND, "no menu to delete");
  call.host().out().line("menu: menu " + name + " deleted");
  return call.result(TEV_TK_NO_ERROR);
}

}  // namespace tevhost::api
