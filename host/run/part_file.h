// Parts from STEP, IGES and BREP files. The host reads only model files;
// a part is turned into one by the part converter, tevhost-import, which
// the host runs as a child process: the converter beside the tevhost
// program, or the one the environment variable TEVHOST_IMPORT names, for
// at most the seconds TEVHOST_IMPORT_TIMEOUT gives (600 without it).
#ifndef TEVHOST_RUN_PART_FILE_H
#define TEVHOST_RUN_PART_FILE_H

#include <string>
#include <string_view>

namespace tevhost {

// Whether --model's file is a part to convert rather than a model file. A
// model file is named *.json, or its text starts with "{" (after blanks
// and a byte order mark); any other file is a part: the converter tells
// STEP, IGES and BREP apart by their content and refuses anything else.
// A file that cannot be read is not a part (reading it as a model file
// says what is wrong with it).
bool is_part_file(const std::string& path);
// The same test on a name and the text's first bytes.
bool is_model_text(const std::string& name, std::string_view head);

// The converter the host runs: $TEVHOST_IMPORT, else tevhost-import
// beside the running program.
std::string part_converter();

// Converts the part. Whatever the converter says on standard error (its
// progress, notes about the part, why it failed) is passed on as it comes,
// each line starting "tevhost: " instead of "tevhost-import: ". True and
// the model file's text; or false and a message (naming the part) when the
// converter is missing, failed, ended abnormally or ran out of time and
// has not said why itself (empty when it has).
bool convert_part(const std::string& path, std::string* text, std::string* error);
// The same for a part already read (from a pipe, which gives its bytes
// once): the converter reads them from a temporary file, and what it says
// names the part `name`.
bool convert_part_bytes(const std::string& bytes, const std::string& name, std::string* text,
                        std::string* error);

}  // namespace tevhost

#endif
