// Messages for the host functions: looking one up in the message file
// named by the plug-in, in the text directory its entry appended, and
// making its text with the values the plug-in passed.
#ifndef TEVHOST_API_MESSAGES_H
#define TEVHOST_API_MESSAGES_H

#include <string>
#include <string_view>

#include "api/call.h"
#include "tev/tev_base.h"
#include "user/message_file.h"

namespace tevhost {

// The text of the key in the message file. Returns 0, or a status with a
// note that names the function: TEV_TK_BAD_INPUTS (a null, empty or
// unterminated name or key), TEV_TK_INVALID_DIR (no text directory),
// TEV_TK_CANT_OPEN (the file cannot be read), TEV_TK_MSG_NOT_FOUND (no such
// key). Malformed lines of the file are noted once per file.
int find_message(Call& call, const TevWchar* msg_file, const char* text_dir, const char* key,
                 std::string* text);

// Fills in the values, read from the plug-in's memory. Returns 0, or
// TEV_TK_MSG_FMT_ERROR when the text asks for something it cannot have (an
// unknown conversion, more than ten values, a value word that is null,
// points into code or at memory that cannot be read: the call passed fewer
// values than the text asks for); *out then shows the text with the bad
// part as it stands and *problem says what was wrong. *used (if given)
// gets how many value words the text took.
int format_message(std::string_view text, const MessageValues& values, std::string* out, std::string* problem,
                   size_t* used = nullptr);

}  // namespace tevhost

#endif
