// What the plug-in registers with the host's user interface: menu-bar
// menus and their push buttons, commands, and menus read from menu files
// with their buttons, actions and activation state.
#ifndef TEVHOST_USER_MENUS_H
#define TEVHOST_USER_MENUS_H

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tev/tev_base.h"
#include "tev/tev_types.h"

namespace tevhost {

// What an access function answers when its command can be run.
inline constexpr int kAccessAvailable = 3;

struct Command {
  std::string name;
  TevAction action = nullptr;
  int priority = 0;
  TevAccessFunction access = nullptr;
  int non_active_window = 0;
  int accessory_window = 0;
  TevWord id = 0;
};

struct MenubarButton {
  std::string name;
  std::string label;
  std::string help;
  TevWord command_id = 0;
};

struct MenubarMenu {
  std::string name;
  std::string label;
  bool builtin = false;  // the host's own menus; they have no buttons to choose
  std::vector<MenubarButton> buttons;
};

struct MenuButton {
  std::string name;
  std::string label;
  std::string help;
  TevAction action = nullptr;
  TevWord app_data = 0;
  TevWord app_int = 0;
  bool active = true;

  // "-ex4 (Hole neighbours, inactive)"
  std::string summary() const;
};

struct Menu {
  std::string name;
  std::string file;  // the menu file it was read from
  int id = 0;
  int type = 0;
  bool created = false;
  std::vector<MenuButton> buttons;

  MenuButton* find(std::string_view button);
  const MenuButton* find(std::string_view button) const;
};

// A menu file: "menu NAME" lines, each followed by the lines of its
// buttons, "BUTTON  LABEL | HELP" (label and help may be left out); "#"
// starts a comment line. Reads the buttons of the menu `menu`. Returns 0;
// TEV_TK_E_NOT_FOUND when the file has no such menu; TEV_TK_INVALID_FILE
// when a line of the file is malformed ("FILE:LINE: what" in *error).
int parse_menu_file(std::string_view text, std::string_view file_name, std::string_view menu,
                    std::vector<MenuButton>* buttons, std::string* error);

class Menus {
 public:
  Menus();

  std::vector<MenubarMenu>& menubar() { return menubar_; }
  MenubarMenu* find_menubar_menu(std::string_view name);
  // The menu-bar push button of that name; `menu` may be empty when the
  // name is unique on the menu bar. *ambiguous turns true when it is not.
  MenubarButton* find_menubar_button(std::string_view menu, std::string_view button,
                                     bool* ambiguous = nullptr);

  Command* find_command(std::string_view name);
  Command* find_command(TevWord id);
  Command& add_command(Command command);  // assigns the identifier

  Menu* find_menu(std::string_view name);
  // Registers the menu anew (same identifier as before, if it had one).
  Menu& register_menu(std::string_view name, std::string_view file, std::vector<MenuButton> buttons);
  // The menu that was created last and is not deleted, or null.
  Menu* last_created();
  void mark_created(Menu& menu);

 private:
  std::vector<MenubarMenu> menubar_;
  std::vector<Command> commands_;
  std::map<std::string, Menu, std::less<>> menus_;
  std::vector<std::string> created_order_;
  int next_menu_id_ = 1;
};

}  // namespace tevhost

#endif
