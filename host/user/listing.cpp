/*
 * Turns the menu state into printable text lines: the menu bar with its push buttons and commands,
 * one menu's buttons numbered, and the candidates of a pick. The caller prints the lines it gets
 * back.
 */
#include "user/listing.h"

#include "base/text_util.h"

namespace tevhost {

// Menus is taken non-const because find_command is a non-const member.
std::vector<std::string> menubar_lines(Menus& menus) {
  std::vector<std::string> lines;
  std::string bar;
  for (const MenubarMenu& m : menus.menubar()) bar += (bar.empty() ? "" : " | ") + m.label;
  lines.push_back("menu bar: " + bar);
  for (const MenubarMenu& m : menus.menubar())
    for (const MenubarButton& b : m.buttons) {
      Command* command = menus.find_command(b.command_id);
      lines.push_back("  " + m.name + " " + b.name + " " + quoted(b.label) + " runs " +
                      (command ? command->name : "no command"));
    }
  return lines;
}

// Buttons are numbered from 1, so the third reads "  3. NAME", followed by its label and any
// flags.
std::vector<std::string> menu_lines(const Menu& menu) {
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

// The header line gives the count, and the candidates follow numbered from 1.
std::vector<std::string> candidate_lines(const std::string& filter,
                                         const std::vector<PickCandidate>& candidates) {
  std::vector<std::string> lines;
  lines.push_back("pick " + filter + ": " + std::to_string(candidates.size()) + " to choose from");
  int n = 0;
  for (const PickCandidate& c : candidates)
    lines.push_back("  " + std::to_string(++n) + ". " + c.name +
                    (c.description.empty() ? "" : "  " + c.description));
  return lines;
}

}  // namespace tevhost
