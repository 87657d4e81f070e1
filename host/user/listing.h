// What a person sees of the user interface: the menu bar with its push
// buttons, a menu with its buttons numbered, the candidates of a pick.
// The session's "show" and the terminal print these lines.
#ifndef TEVHOST_USER_LISTING_H
#define TEVHOST_USER_LISTING_H

#include <string>
#include <vector>

#include "user/menus.h"
#include "user/steps.h"

namespace tevhost {

std::vector<std::string> menubar_lines(Menus& menus);
std::vector<std::string> menu_lines(const Menu& menu);
std::vector<std::string> candidate_lines(const std::string& filter,
                                         const std::vector<PickCandidate>& candidates);

}  // namespace tevhost

#endif
