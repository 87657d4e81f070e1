// Host functions of the message area: keyed messages from the plug-in's
// message file, shown with their values or written into a buffer.
#include "api/messages.h"

#include <string>

#include "api/api.h"
#include "api/call.h"
#include "api/host.h"
#include "base/paths.h"
#include "base/plugin_text.h"
#include "base/text_file.h"
#include "base/text_util.h"
#include "tev/tev_status.h"
#include "user/message_file.h"

namespace tevhost {

int find_message(Call& call, const TevWchar* msg_file, const char* text_dir, const char* key,
                 std::string* text) {
  auto fail = [&](int status, const std::string& why) {
    call.note(why);
    return status;
  };
  bool ok = true;
  std::string file = utf8_from_wide(msg_file, &ok);
  if (const char* problem = text_problem(msg_file, ok, file.empty()))
    return fail(TEV_TK_BAD_INPUTS, std::string("the message file name is ") + problem);
  std::string key_text = narrow_text(key, &ok);
  if (const char* problem = text_problem(key, ok, key_text.empty()))
    return fail(TEV_TK_BAD_INPUTS, std::string("the message key is ") + problem);
  std::string dir = narrow_text(text_dir, &ok);
  if (text_dir == nullptr || !ok) return fail(TEV_TK_INVALID_DIR, "no text directory came with the call");
  std::string path = join_path(dir, file);
  std::string content, why;
  if (!read_text_file(path, &content, &why))
    return fail(TEV_TK_CANT_OPEN, directory_missing(dir)
                                      ? "the text directory " + quoted(posix_dir(dir)) + " does not exist"
                                      : "cannot read the message file " + why);
  MessageFile parsed = parse_message_file(content, path);
  for (const std::string& problem : parsed.problems)
    call.host().out().note_once("message file " + problem, problem);
  auto it = parsed.texts.find(key_text);
  if (it == parsed.texts.end())
    return fail(TEV_TK_MSG_NOT_FOUND, "no message " + quoted(key_text) + " in " + path);
  *text = it->second;
  return TEV_TK_NO_ERROR;
}

}  // namespace tevhost

namespace tevhost::api {

namespace {

// The value words as the trace shows them. Which of the ten words are
// values is known once the message is read: until then "[...]", then
// "[ptr, ptr]" for the words the message takes (the words beyond those the
// plug-in passed are whatever lay in its frame; they are not shown).
struct Values {};
std::string describe(const Values&) { return "[...]"; }
std::string values_text(const MessageValues& values, size_t used) {
  std::string text = "[";
  for (size_t i = 0; i < used && i < values.size(); ++i)
    text += (i ? ", " : "") + tevhost::describe(values[i]);
  return text + "]";
}

// The message with its values; the status of the lookup or the formatting.
// `values_arg` is the place of the values among the call's arguments.
int make_message(Call& call, const TevWchar* msg_file, const char* key, const MessageValues& values,
                 size_t values_arg, const char* text_dir, std::string* text) {
  std::string pattern;
  int status = find_message(call, msg_file, text_dir, key, &pattern);
  if (status != TEV_TK_NO_ERROR) return status;
  std::string problem;
  size_t used = 0;
  status = format_message(pattern, values, text, &problem, &used);
  call.amend_arg(values_arg, values_text(values, used));
  if (status != TEV_TK_NO_ERROR) call.note("message " + tevhost::quoted(narrow_text(key)) + ": " + problem);
  return status;
}

}  // namespace

int TevMessageDisplay(TevWord ctx, const TevWchar* msg_file, const char* key, const void* v1, const void* v2,
                      const void* v3, const void* v4, const void* v5, const void* v6, const void* v7,
                      const void* v8, const void* v9, const void* v10, const char* text_dir) {
  const MessageValues values = {v1, v2, v3, v4, v5, v6, v7, v8, v9, v10};
  Call call("TevMessageDisplay", ctx, msg_file, key, Values{}, text_dir);
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  std::string text;
  int status = make_message(call, msg_file, key, values, 2, text_dir, &text);
  // A message that could be made only in part is still shown.
  if (status == TEV_TK_NO_ERROR || status == TEV_TK_MSG_FMT_ERROR) call.host().out().line("message: " + text);
  return call.result(status);
}

int TevMessageToBuffer(TevWord ctx, TevWchar* buffer, const TevWchar* msg_file, const char* key,
                       const void* v1, const void* v2, const void* v3, const void* v4, const void* v5,
                       const void* v6, const void* v7, const void* v8, const void* v9, const void* v10,
                       const char* text_dir) {
  const MessageValues values = {v1, v2, v3, v4, v5, v6, v7, v8, v9, v10};
  Call call("TevMessageToBuffer", ctx, out(buffer, "buffer"), msg_file, key, Values{}, text_dir);
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (buffer == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the buffer is null");
  buffer[0] = 0;
  std::string text;
  int status = make_message(call, msg_file, key, values, 3, text_dir, &text);
  if (status != TEV_TK_NO_ERROR && status != TEV_TK_MSG_FMT_ERROR) return call.result(status);
  std::u16string wide = wide_from_utf8(text);
  if (wide.size() >= kMessageBufferUnits) {
    size_t keep = kMessageBufferUnits - 1;
    // Never half a surrogate pair.
    if (wide[keep - 1] >= 0xD800 && wide[keep - 1] < 0xDC00) --keep;
    call.note("message " + tevhost::quoted(narrow_text(key)) + " has " + std::to_string(wide.size()) +
              " units; the buffer gets the first " + std::to_string(keep));
    wide.resize(keep);
    status = TEV_TK_MSG_TOO_LONG;
  }
  for (size_t i = 0; i < wide.size(); ++i) buffer[i] = static_cast<TevWchar>(wide[i]);
  buffer[wide.size()] = 0;
  return call.result(status, "buffer=" + tevhost::quoted(utf8_from_wide_n(buffer, wide.size() + 1)));
}

// Its entry passes no result on; the trace still shows the status.
void TevMessageClear(TevWord ctx) {
  Call call("TevMessageClear", ctx);
  if (!call.ok()) {
    call.result(TEV_TK_BAD_CONTEXT);
    return;
  }
  call.host().out().line("message: (the message area is cleared)");
  call.result(TEV_TK_NO_ERROR);
}

}  // namespace tevhost::api
