// Model files: the host's model as JSON (docs/host-models.md).
#ifndef TEVHOST_MODEL_MODEL_JSON_H
#define TEVHOST_MODEL_MODEL_JSON_H

#include <functional>
#include <string>
#include <string_view>

#include "model/model.h"

namespace tevhost {

// How far a load has come: what it does ("reading the model file",
// "building the model", "checking the model") and how much of that is
// done, 0 to 1. Called often; the
// caller decides what to show, and when.
using LoadProgress = std::function<void(const char* stage, double done)>;

// Reads a model file. On failure returns false and a message that names
// the file and the place in it; *model is left as it was.
bool load_model_file(const std::string& path, Model* model, std::string* error,
                     const LoadProgress& progress = {});
// The same from text; source names it in messages.
bool load_model_text(const std::string& text, const std::string& source, Model* model, std::string* error,
                     const LoadProgress& progress = {});
// The model as a model file: version 1 when it holds nothing that needs
// version 2.
std::string model_to_json(const Model& model);


}  // namespace tevhost

#endif
