// Model files: the host's model as JSON (docs/host-models.md).
#ifndef TEVHOST_MODEL_MODEL_JSON_H
#define TEVHOST_MODEL_MODEL_JSON_H

#include <string>

#include "model/model.h"

namespace tevhost {

// Reads a model file. On failure returns false and a message that names
// the file and the place in it; *model is left as it was.
bool load_model_file(const std::string& path, Model* model, std::string* error);
// The same from text; source names it in messages.
bool load_model_text(const std::string& text, const std::string& source, Model* model, std::string* error);
// The model as a model file.
std::string model_to_json(const Model& model);

}  // namespace tevhost

#endif
