// What the session asks for when it needs the user: the next step at the
// top level, in an open menu, or for a pick; and where the steps come
// from (a session script, a person at the terminal).
#ifndef TEVHOST_USER_STEPS_H
#define TEVHOST_USER_STEPS_H

#include <string>
#include <vector>

#include "user/script.h"

namespace tevhost {

// One thing the user can pick: the name the user gives (unique within one
// pick) and a short description for a person choosing.
struct PickCandidate {
  std::string name;
  std::string description;
};

// What the session waits for when it asks for the next step.
struct Ask {
  enum Kind { kTop, kMenu, kPick } kind = kTop;
  std::string menu;                                        // kMenu: the open menu
  std::string filter;                                      // kPick
  const std::vector<PickCandidate>* candidates = nullptr;  // kPick
};

// Gives the steps of a session, one at a time.
class StepSource {
 public:
  virtual ~StepSource() = default;
  // The next step; false when there are no more.
  virtual bool next(const Ask& ask, Step* step) = 0;
  // Whether a step that does not fit is only answered (a person tries
  // again) rather than ending the session as a bad script line.
  virtual bool forgiving() const = 0;
};

// The steps of a script, in order.
class ScriptSource : public StepSource {
 public:
  explicit ScriptSource(std::vector<Step> steps) : steps_(std::move(steps)) {}
  bool next(const Ask&, Step* step) override;
  bool forgiving() const override { return false; }

 private:
  std::vector<Step> steps_;
  size_t at_ = 0;
};

}  // namespace tevhost

#endif
