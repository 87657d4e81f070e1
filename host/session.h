// Where the user's choices come from while a plug-in runs: a session
// script or a person at a terminal. The host functions that wait for the
// user (the menu loop, picks) ask here.
#ifndef TEVHOST_SESSION_H
#define TEVHOST_SESSION_H

#include <string>
#include <vector>

namespace tevhost {

// One thing the user can pick: the name the user gives (unique within one
// pick) and a short description for a person choosing.
struct PickCandidate {
  std::string name;
  std::string description;
};

// Asks for one pick among the candidates of a TevSelect call with the
// filter. Returns the index of the chosen candidate, or -1 when the user
// cancelled the pick (or there is nothing to pick and no one to ask).
int session_pick(const std::string& filter, const std::vector<PickCandidate>& candidates);

}  // namespace tevhost

#endif
