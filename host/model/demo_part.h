// The built-in demo part: the model a session has without --model.
#ifndef TEVHOST_MODEL_DEMO_PART_H
#define TEVHOST_MODEL_DEMO_PART_H

#include "model/model.h"

namespace tevhost {

Model demo_part();

}  // namespace tevhost

#endif
