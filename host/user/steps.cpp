/*
 * Hands out a script's steps in order, one per call.
 */
#include "user/steps.h"

namespace tevhost {

bool ScriptSource::next(const Ask&, Step* step) {
  if (at_ >= steps_.size()) return false;
  *step = steps_[at_++];
  return true;
}

}  // namespace tevhost
