/*
 * Parses menu files and keeps the host's registry of menus, menu-bar buttons and commands.
 * parse_menu_file reads one named menu's buttons out of a file that may hold several.
 * register_menu stores them by name with a lasting id. mark_created and last_created keep the
 * order in which menus were created, so the newest one still created can be found. Commands get
 * ids from their position, and menu-bar buttons refer to commands by id.
 */
#include "user/menus.h"

#include <algorithm>

#include "base/text_file.h"
#include "base/text_util.h"
#include "tev/tev_status.h"

namespace tevhost {

namespace {

// The first word of the text and what follows it (leading blanks dropped).
std::pair<std::string_view, std::string_view> first_word(std::string_view text) {
  // Blanks are spaces and tabs. The rest keeps its leading blanks: "  menu  Main" gives "menu" and
  // "  Main".
  size_t b = text.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {{}, {}};
  size_t e = text.find_first_of(" \t", b);
  if (e == std::string_view::npos) return {text.substr(b), {}};
  return {text.substr(b, e - b), text.substr(e)};
}

// Builds "FILE:LINE: WHAT", the place of a malformed line.
std::string located(std::string_view file, int line, const std::string& what) {
  return std::string(file) + ":" + std::to_string(line) + ": " + what;
}

}  // namespace

std::string MenuButton::summary() const {
  std::string text = name;
  // The label is shown, quoted, only when it differs from the name.
  if (!label.empty() && label != name) text += " " + tevhost::quoted(label);
  if (!active) text += " (inactive)";
  return text;
}

MenuButton* Menu::find(std::string_view button) {
  for (MenuButton& b : buttons)
    if (b.name == button) return &b;
  return nullptr;
}

// The const overload reuses the non-const search and hands the button back as const.
const MenuButton* Menu::find(std::string_view button) const { return const_cast<Menu*>(this)->find(button); }

// Buttons are collected only for the requested menu, but every "menu NAME" line is checked for
// duplicates. A button line before any menu line is an error. A button line reads "NAME label |
// help": for "Open Open file | Opens a file", the name is Open, the label "Open file" and the help
// "Opens a file". Returns TEV_TK_INVALID_FILE for a malformed line, TEV_TK_E_NOT_FOUND when the
// menu is absent, and otherwise TEV_TK_NO_ERROR.
int parse_menu_file(std::string_view text, std::string_view file_name, std::string_view menu,
                    std::vector<MenuButton>* buttons, std::string* error) {
  buttons->clear();
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark
  std::string current;                                             // the menu whose buttons follow
  bool seen_menu = false, found = false;
  std::vector<std::string> menus;
  // A malformed line ends the reading with the file's place in *error.
  auto bad = [&](int line_number, const std::string& what) {
    *error = located(file_name, line_number, what);
    return false;
  };
  bool read = for_each_line(text, [&](int line_number, std::string_view raw) {
    std::string line = trim(raw);
    if (line.empty() || line[0] == '#') return true;
    if (line.find('\0') != std::string::npos) return bad(line_number, "a zero byte in the line");
    auto [word, rest] = first_word(line);
    if (word == "menu") {
      auto [name, extra] = first_word(rest);
      if (name.empty() || !trim(extra).empty())
        return bad(line_number, "expected \"menu NAME\" (one name, no blanks in it)");
      if (std::find(menus.begin(), menus.end(), name) != menus.end())
        return bad(line_number, "menu " + std::string(name) + " is listed twice");
      menus.emplace_back(name);
      current = name;
      seen_menu = true;
      if (name == menu) found = true;
      return true;
    }
    if (!seen_menu)
      return bad(line_number,
                 "expected \"menu NAME\" before the first button, found " + tevhost::quoted(word));
    // Lines in other menus' sections are skipped without further checks.
    if (current != menu) return true;
    MenuButton button;
    button.name = word;
    std::string_view label = rest;
    size_t bar = rest.find('|');
    if (bar != std::string_view::npos) {
      label = rest.substr(0, bar);
      button.help = trim(rest.substr(bar + 1));
    }
    button.label = trim(label);
    // A line that begins with "|" has help text but no button name.
    if (button.name[0] == '|') return bad(line_number, "expected a button name before \"|\"");
    for (const MenuButton& b : *buttons)
      if (b.name == button.name)
        return bad(line_number, "button " + button.name + " is listed twice in menu " + std::string(menu));
    buttons->push_back(std::move(button));
    return true;
  });
  if (!read) return TEV_TK_INVALID_FILE;
  if (!found) {
    std::string list;
    for (const std::string& m : menus) list += (list.empty() ? "" : ", ") + m;
    *error = std::string(file_name) + ": no menu " + std::string(menu) + " in the file" +
             (list.empty() ? std::string() : " (it has: " + list + ")");
    // The error lists the menus the file does have, to help correct the name.
    return TEV_TK_E_NOT_FOUND;
  }
  return TEV_TK_NO_ERROR;
}

// The host's five menus come first, each with its label equal to its name.
Menus::Menus() {
  // The host's own menus; plug-ins place theirs beside them.
  for (const char* name : {"File", "Edit", "View", "Tools", "Help"})
    menubar_.push_back({name, name, true, {}});
}

MenubarMenu* Menus::find_menubar_menu(std::string_view name) {
  for (MenubarMenu& m : menubar_)
    if (m.name == name) return &m;
  return nullptr;
}

// Within the searched menus, a second match makes the name ambiguous, whether it sits on another
// menu or twice on the same one. The result is then null with *ambiguous set.
MenubarButton* Menus::find_menubar_button(std::string_view menu, std::string_view button, bool* ambiguous) {
  MenubarButton* found = nullptr;
  if (ambiguous) *ambiguous = false;
  for (MenubarMenu& m : menubar_) {
    if (!menu.empty() && m.name != menu) continue;
    for (MenubarButton& b : m.buttons) {
      if (b.name != button) continue;
      if (found != nullptr) {
        if (ambiguous) *ambiguous = true;
        return nullptr;
      }
      found = &b;
    }
  }
  return found;
}

Command* Menus::find_command(std::string_view name) {
  for (Command& c : commands_)
    if (c.name == name) return &c;
  return nullptr;
}

Command* Menus::find_command(TevWord id) {
  for (Command& c : commands_)
    if (c.id == id) return &c;
  return nullptr;
}

Command& Menus::add_command(Command command) {
  // Ids follow the position from 1: the first command gets 1 and the third gets 3.
  command.id = static_cast<TevWord>(commands_.size() + 1);
  commands_.push_back(std::move(command));
  return commands_.back();
}

Menu* Menus::find_menu(std::string_view name) {
  auto it = menus_.find(name);
  return it == menus_.end() ? nullptr : &it->second;
}

// Registering a name again keeps its id but replaces the file and buttons. It also clears created
// and type and drops the menu from the creation order, so the menu must be marked created again
// before last_created can return it.
Menu& Menus::register_menu(std::string_view name, std::string_view file, std::vector<MenuButton> buttons) {
  Menu* menu = find_menu(name);
  if (menu == nullptr) {
    menu = &menus_.emplace(std::string(name), Menu{}).first->second;
    menu->name = name;
    menu->id = next_menu_id_++;
  }
  menu->file = file;
  menu->buttons = std::move(buttons);
  menu->created = false;
  menu->type = 0;
  std::erase(created_order_, menu->name);
  return *menu;
}

Menu* Menus::last_created() {
  // The newest name in the creation order that is still registered and marked created wins.
  for (auto it = created_order_.rbegin(); it != created_order_.rend(); ++it) {
    Menu* menu = find_menu(*it);
    if (menu != nullptr && menu->created) return menu;
  }
  return nullptr;
}

void Menus::mark_created(Menu& menu) {
  menu.created = true;
  // Creating a menu again moves it to the end, making it the newest.
  std::erase(created_order_, menu.name);
  created_order_.push_back(menu.name);
}

}  // namespace tevhost
