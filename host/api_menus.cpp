// Host functions of the menu bar, commands and menus.
#include <string>

#include "api.h"
#include "call.h"
#include "host.h"
#include "messages.h"
#include "session.h"
#include "text_util.h"

namespace tevhost::api {

namespace {

// A function of the plug-in as the trace shows it: its name or its place.
struct Code {
  // The address is used only to name the function in the trace, through the plug-in's describe.
  const void* address;
};
template <typename F>
Code code(F* function) {
  // Turns any function pointer of the plug-in into a Code, so it shows by name or place among the
  // traced arguments.
  return {reinterpret_cast<const void*>(function)};
}
std::string describe(const Code& c) { return current_host().plugin().describe(c.address); }

// A text argument the function needs: false (and a note) when it is null,
// unterminated or empty.
bool need_text(Call& call, const char* function, const char* what, const char* text, std::string* value) {
  // narrow_text clears ok for unterminated text. The note names the first cause found, checking
  // null, then unterminated, then empty. Callers answer TEV_TK_BAD_INPUTS on false.
  bool ok = true;
  *value = narrow_text(text, &ok);
  if (text == nullptr || !ok || value->empty()) {
    call.host().out().note(std::string(function) + ": the " + what + " is " +
                           (text == nullptr ? "null"
                            : !ok           ? "not terminated"
                                            : "empty"));
    return false;
  }
  return true;
}

// The label of a menu-bar menu or button: its key's message, else the key.
std::string ui_label(Host& host, const char* fn, const TevWchar* msg_file, const char* text_dir,
                     const std::string& key) {
  std::string text;
  // If the message cannot be found, the key itself becomes the label, so the menu still gets one.
  return find_message(host, fn, msg_file, text_dir, key.c_str(), &text) == TEV_TK_NO_ERROR ? text : key;
}

}  // namespace

int TevMenubarMenuAdd(TevWord ctx, const char* menu, const char* label_key, const char* neighbour,
                      int right_of_neighbour, const TevWchar* msg_file, const char* text_dir) {
  Call call("TevMenubarMenuAdd", ctx, menu, label_key, neighbour, right_of_neighbour, msg_file, text_dir);
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  std::string name, key;
  // The checks short-circuit: if the menu name fails, the label key is not checked, so only one
  // note is written.
  if (!need_text(call, "TevMenubarMenuAdd", "menu name", menu, &name) ||
      !need_text(call, "TevMenubarMenuAdd", "label key", label_key, &key))
    return call.result(TEV_TK_BAD_INPUTS);
  // The neighbour is optional; a null or empty one places the menu at the end.
  std::string near = narrow_text(neighbour);
  Menus& menus = call.host().session().menus();
  // A duplicate name is refused before any placing. Nothing is inserted then.
  if (menus.find_menubar_menu(name) != nullptr) {
    call.host().out().note("TevMenubarMenuAdd: the menu bar already has a menu " + name);
    return call.result(TEV_TK_E_FOUND);
  }
  std::vector<MenubarMenu>& bar = menus.menubar();
  auto at = bar.end();
  if (!near.empty()) {
    // The loop does not stop early, so the last match wins. With bar [File, Edit] and neighbour
    // File, right puts the new menu between them and left puts it first.
    for (auto it = bar.begin(); it != bar.end(); ++it)
      if (it->name == near) at = right_of_neighbour ? it + 1 : it;
    // at also stays at end when the neighbour is the last menu and the new one goes to its right.
    // The lookup keeps that case from being noted as missing.
    if (at == bar.end() && menus.find_menubar_menu(near) == nullptr)
      call.host().out().note("TevMenubarMenuAdd: no menu " + near + " on the menu bar to place " + name +
                             " beside; placed at the end");
  }
  MenubarMenu added{name, ui_label(call.host(), "TevMenubarMenuAdd", msg_file, text_dir, key), false, {}};
  // at still points into bar, because nothing changes bar between the search and the insert.
  bar.insert(at, added);
  call.host().out().line(
      "menu: menu-bar menu " + name + " " + tevhost::quoted(added.label) + " added" +
      (near.empty() ? std::string() : (right_of_neighbour ? " right of " : " left of ") + near));
  return call.result(TEV_TK_NO_ERROR);
}

int TevCmdActionAdd(TevWord ctx, const char* name, TevAction action, int priority, TevAccessFunction access,
                    int non_active_window, int accessory_window, TevWord* command_id) {
  Call call("TevCmdActionAdd", ctx, name, code(action), priority, code(access), non_active_window,
            accessory_window, out(command_id, "command_id"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  std::string command_name;
  if (!need_text(call, "TevCmdActionAdd", "command name", name, &command_name))
    return call.result(TEV_TK_BAD_INPUTS);
  // Both the action and the output are required. When both are null, the note names the action.
  if (action == nullptr || command_id == nullptr) {
    call.host().out().note(std::string("TevCmdActionAdd: the ") +
                           (action == nullptr ? "action" : "command_id") + " of command " + command_name +
                           " is null");
    return call.result(TEV_TK_BAD_INPUTS);
  }
  Menus& menus = call.host().session().menus();
  if (menus.find_command(command_name) != nullptr) {
    call.host().out().note("TevCmdActionAdd: a command " + command_name + " is already registered");
    return call.result(TEV_TK_E_FOUND);
  }
  // The 0 given for the identifier is not what the caller gets. The id is read back from the
  // Command that add_command returns.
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
  // The checks run in order: texts, parent exists, parent is not built in, button name is free,
  // command exists. Nothing is added until all of them pass.
  const char* fn = "TevMenubarmenuPushbuttonAdd";
  std::string parent, name, key;
  if (!need_text(call, fn, "parent menu", parent_menu, &parent) ||
      !need_text(call, fn, "button name", button, &name) ||
      !need_text(call, fn, "label key", label_key, &key))
    return call.result(TEV_TK_BAD_INPUTS);
  Menus& menus = call.host().session().menus();
  MenubarMenu* menu = menus.find_menubar_menu(parent);
  if (menu == nullptr) {
    call.host().out().note(std::string(fn) + ": no menu " + parent + " on the menu bar");
    return call.result(TEV_TK_E_NOT_FOUND);
  }
  if (menu->builtin) {
    call.host().out().note(std::string(fn) + ": " + parent + " is one of the host's own menus");
    return call.result(TEV_TK_CANT_MODIFY);
  }
  for (const MenubarButton& b : menu->buttons)
    if (b.name == name) {
      call.host().out().note(std::string(fn) + ": menu " + parent + " already has a button " + name);
      return call.result(TEV_TK_E_FOUND);
    }
  Command* command = menus.find_command(command_id);
  if (command == nullptr) {
    call.host().out().note(std::string(fn) + ": no command has the identifier " + std::to_string(command_id));
    return call.result(TEV_TK_E_NOT_FOUND);
  }
  MenubarButton added{name, ui_label(call.host(), fn, msg_file, text_dir, key), {}, command_id};
  std::string help = narrow_text(help_key);
  // Help is looked up only for a non-empty help key; otherwise it stays empty.
  if (!help.empty()) added.help = ui_label(call.host(), fn, msg_file, text_dir, help);
  auto at = menu->buttons.end();
  std::string near = narrow_text(neighbour);
  // An unknown neighbour leaves the button at the end without a note, unlike TevMenubarMenuAdd.
  // The last matching name wins.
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
  const char* fn = "TevMenuFileRegister";
  std::string name, file;
  if (!need_text(call, fn, "menu name", menu, &name) || !need_text(call, fn, "menu file", menu_file, &file))
    return call.result(TEV_TK_BAD_INPUTS);
  bool ok = true;
  std::string dir = narrow_text(menus_dir, &ok);
  // Only null or unterminated text is refused, with TEV_TK_INVALID_DIR. An empty directory passes
  // and is joined with the file name as it is.
  if (menus_dir == nullptr || !ok) {
    call.host().out().note(std::string(fn) + ": no menus directory came with the call");
    return call.result(TEV_TK_INVALID_DIR);
  }
  std::string path = join_path(dir, file);
  std::string text, why;
  if (!read_text_file(path, &text, &why)) {
    call.host().out().note(std::string(fn) + ": cannot read the menu file " + why);
    return call.result(TEV_TK_CANT_OPEN);
  }
  std::vector<MenuButton> buttons;
  std::string error;
  // parse_menu_file's status becomes the call's result unchanged, with its message as the note.
  int status = parse_menu_file(text, path, name, &buttons, &error);
  if (status != TEV_TK_NO_ERROR) {
    call.host().out().note(std::string(fn) + ": " + error);
    return call.result(status);
  }
  Session& session = call.host().session();
  // Registering a menu again while its loop runs is only noted, not refused.
  if (session.is_open(name))
    call.host().out().note(std::string(fn) + ": menu " + name +
                           " is registered anew while its menu loop runs");
  Menu& registered = session.menus().register_menu(name, file, std::move(buttons));
  // menu_id is optional; the menu is registered either way.
  if (menu_id != nullptr) *menu_id = registered.id;
  call.host().out().line("menu: menu " + name + " read from " + file + " (" +
                         std::to_string(registered.buttons.size()) + " buttons)");
  return call.result(TEV_TK_NO_ERROR, menu_id ? "menu_id=" + std::to_string(registered.id) : "");
}

namespace {

// The menu and its button for the functions that name both.
MenuButton* find_button(Call& call, const char* fn, const char* menu, const char* button, int* status) {
  // On every path *status is set, to TEV_TK_NO_ERROR only when a button is returned.
  std::string menu_name, button_name;
  if (!need_text(call, fn, "menu name", menu, &menu_name) ||
      !need_text(call, fn, "button name", button, &button_name)) {
    *status = TEV_TK_BAD_INPUTS;
    return nullptr;
  }
  Menu* found = call.host().session().menus().find_menu(menu_name);
  if (found == nullptr) {
    call.host().out().note(std::string(fn) + ": no menu " + menu_name + " is registered");
    *status = TEV_TK_E_NOT_FOUND;
    return nullptr;
  }
  MenuButton* b = found->find(button_name);
  if (b == nullptr) {
    call.host().out().note(std::string(fn) + ": menu " + menu_name + " has no button " + button_name);
    *status = TEV_TK_E_NOT_FOUND;
    return nullptr;
  }
  *status = TEV_TK_NO_ERROR;
  return b;
}

int set_active(const char* fn, TevWord ctx, const char* menu, const char* button, bool active) {
  Call call(fn, ctx, menu, button);
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  int status = 0;
  MenuButton* b = find_button(call, fn, menu, button, &status);
  if (b == nullptr) return call.result(status);
  // A line is written only when the state changes. Activating an active button is silent but still
  // succeeds.
  if (b->active != active)
    call.host().out().line("menu: " + std::string(menu) + " " + b->name +
                           (active ? " activated" : " deactivated"));
  b->active = active;
  return call.result(TEV_TK_NO_ERROR);
}

}  // namespace

int TevMenubuttonActionSet(TevWord ctx, const char* menu, const char* button, TevAction action,
                           TevWord app_data, TevWord app_int) {
  Call call("TevMenubuttonActionSet", ctx, menu, button, code(action), static_cast<unsigned>(app_data),
            static_cast<unsigned>(app_int));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  int status = 0;
  MenuButton* b = find_button(call, "TevMenubuttonActionSet", menu, button, &status);
  if (b == nullptr) return call.result(status);
  // The button must already exist before the null action is checked. app_data and app_int are
  // stored as given.
  if (action == nullptr) {
    call.host().out().note("TevMenubuttonActionSet: the action of " + std::string(menu) + " " + b->name +
                           " is null");
    return call.result(TEV_TK_BAD_INPUTS);
  }
  b->action = action;
  b->app_data = app_data;
  b->app_int = app_int;
  return call.result(TEV_TK_NO_ERROR);
}

int TevMenuCreate(TevWord ctx, int menu_type, const char* menu, int* menu_id) {
  Call call("TevMenuCreate", ctx, menu_type, menu, out(menu_id, "menu_id"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  std::string name;
  if (!need_text(call, "TevMenuCreate", "menu name", menu, &name)) return call.result(TEV_TK_BAD_INPUTS);
  Menus& menus = call.host().session().menus();
  Menu* found = menus.find_menu(name);
  // A menu must be registered by TevMenuFileRegister before it can be created.
  if (found == nullptr) {
    call.host().out().note("TevMenuCreate: no menu " + name +
                           " is registered (TevMenuFileRegister comes first)");
    return call.result(TEV_TK_E_NOT_FOUND);
  }
  // menu_type is stored without any check on its value.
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
  // A null name is allowed; only a non-null, unterminated one is refused.
  if (!ok && menu != nullptr) {
    call.host().out().note("TevMenuProcess: the menu name is not terminated");
    return call.result(TEV_TK_BAD_INPUTS);
  }
  Session& session = call.host().session();
  // An empty or null name runs the session's current menu; otherwise the menu is looked up by
  // name.
  Menu* found = name.empty() ? session.current_menu() : session.menus().find_menu(name);
  // A menu that is registered but not yet created through TevMenuCreate cannot be run.
  if (found == nullptr || !found->created) {
    call.host().out().note(name.empty() ? std::string("TevMenuProcess: no menu is created to run")
                                        : "TevMenuProcess: menu " + name + " is not created");
    return call.result(TEV_TK_E_NOT_FOUND);
  }
  // Running a menu whose loop is already open is refused with TEV_TK_E_IN_USE, so one menu's loop
  // is never entered twice.
  if (session.is_open(found->name)) {
    call.host().out().note("TevMenuProcess: the loop of menu " + found->name + " runs already");
    return call.result(TEV_TK_E_IN_USE);
  }
  int last = 0;
  // The loop's status is the call's result. The last action's result goes to action_result only
  // when the caller gave an address.
  int status = session.menu_loop(found->name, &last);
  if (action_result != nullptr) *action_result = last;
  return call.result(status, action_result ? "action_result=" + std::to_string(last) : "");
}

int TevMenuDelete(TevWord ctx) {
  Call call("TevMenuDelete", ctx);
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  std::string name;
  // Deletes the session's current menu. It fails with TEV_TK_E_NOT_FOUND when there is none.
  if (!call.host().session().delete_current_menu(&name)) {
    call.host().out().note("TevMenuDelete: no menu to delete");
    return call.result(TEV_TK_E_NOT_FOUND);
  }
  call.host().out().line("menu: menu " + name + " deleted");
  return call.result(TEV_TK_NO_ERROR);
}

}  // namespace tevhost::api
