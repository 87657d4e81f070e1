#include "session.h"

#include "host.h"

namespace tevhost {

int session_pick(const std::string& filter, const std::vector<PickCandidate>&) {
  // Without a session there is no one to pick: the pick is cancelled.
  current_host().out().line("host: nothing chooses a pick for " + filter + "; cancelled");
  return -1;
}

}  // namespace tevhost
