// Looking up a message for a host function: the message file named by the
// plug-in, in the text directory its entry appended.
#ifndef TEVHOST_API_MESSAGES_H
#define TEVHOST_API_MESSAGES_H

#include <string>

#include "api/call.h"
#include "tev/tev_base.h"

namespace tevhost {

// The text of the key in the message file. Returns 0, or a status with a
// note that names the function: TEV_TK_BAD_INPUTS (a null, empty or
// unterminated name or key), TEV_TK_INVALID_DIR (no text directory),
// TEV_TK_CANT_OPEN (the file cannot be read), TEV_TK_MSG_NOT_FOUND (no such
// key). Malformed lines of the file are noted once per file.
int find_message(Call& call, const TevWchar* msg_file, const char* text_dir, const char* key,
                 std::string* text);

}  // namespace tevhost

#endif
