// The model of --model: a model file, or a part the converter turns into
// one. The file is read once, whatever it is: a pipe or a FIFO gives its
// bytes only once.
#ifndef TEVHOST_RUN_MODEL_OPTION_H
#define TEVHOST_RUN_MODEL_OPTION_H

#include "model/model.h"
#include "run/options.h"

namespace tevhost {

// The model of --model into *model, which keeps what it holds (the demo
// part) without the option. False after saying why on standard error: a
// file that cannot be read or used, a part that cannot be converted, or a
// model too large for the host's memory.
bool read_model_option(const Options& options, Model* model);

}  // namespace tevhost

#endif
