// Host functions for the binding tests, in their own translation unit so
// that the optimiser never sees them together with the callers.
#include "host_functions.h"

#include <cstdint>

#include "support.h"

namespace bindtest {
// The shared records the tests read and reset; the host functions below write them on every call.
Recording recording;
HostLog host_log;
int host_result = 0;
int array_free_result = 0;
int array_free_calls = 0;
TevWord array_free_context = 0;
TevWord array_free_word = 0;
}  // namespace bindtest

using bindtest::host_log;

namespace {

// The same pointer-to-word conversion as in the tests, so logged words compare equal to the tests'
// expected ones.
TevWord word(const void* p) { return static_cast<TevWord>(reinterpret_cast<std::uintptr_t>(p)); }

// Replaces the whole last-call record. doubles and directory are cleared, so a host function that
// sets neither leaves no value from an earlier call.
void log(const char* function, TevWord context, std::vector<TevWord> words) {
  host_log.function = function;
  host_log.context = context;
  host_log.words = std::move(words);
  host_log.doubles.clear();
  host_log.directory.clear();
  ++host_log.calls;
}

}  // namespace

// Takes sixteen words so that a table record can point at it for any entry. It records all sixteen
// and returns the recording.result the test chose.
extern "C" int record_words(TevWord w0, TevWord w1, TevWord w2, TevWord w3, TevWord w4, TevWord w5,
                            TevWord w6, TevWord w7, TevWord w8, TevWord w9, TevWord w10, TevWord w11,
                            TevWord w12, TevWord w13, TevWord w14, TevWord w15) {
  bindtest::recording.words = {w0, w1, w2, w3, w4, w5, w6, w7, w8, w9, w10, w11, w12, w13, w14, w15};
  ++bindtest::recording.calls;
  return bindtest::recording.result;
}

extern "C" int host_select(TevWord context, const char* filter, int max_count, void* initial, void* functions,
                           void* environment, void* app_data, TevSelection** selections, int* count) {
  log("TevSelect", context,
      {word(filter), static_cast<TevWord>(max_count), word(initial), word(functions), word(environment),
       word(app_data), word(selections), word(count)});
  // Static, so the pointer stored in *selections stays valid after return; 0x5e1 is the marker the
  // test checks.
  static TevSelection picked[1] = {reinterpret_cast<TevSelection>(0x5e1)};
  *selections = picked;
  *count = 1;
  return bindtest::host_result;
}

extern "C" int host_mdl_current_get(TevWord context, TevMdl* model) {
  log("TevMdlCurrentGet", context, {word(model)});
  *model = reinterpret_cast<TevMdl>(0x3d1);
  return bindtest::host_result;
}

extern "C" int host_menu_file_register(TevWord context, const char* menu, const char* menu_file, int* menu_id,
                                       const char* menus_dir) {
  log("TevMenuFileRegister", context, {word(menu), word(menu_file), word(menu_id)});
  // The menus directory arrives after the three word arguments and is kept as text.
  host_log.directory = menus_dir;
  *menu_id = 77;
  return bindtest::host_result;
}

extern "C" int host_message_display(TevWord context, const TevWchar* msg_file, const char* key, TevWord v1,
                                    TevWord v2, TevWord v3, TevWord v4, TevWord v5, TevWord v6, TevWord v7,
                                    TevWord v8, TevWord v9, TevWord v10, const char* text_dir) {
  // Logs the file and key addresses followed by all ten value words, so the log always holds
  // twelve words.
  log("TevMessageDisplay", context, {word(msg_file), word(key), v1, v2, v3, v4, v5, v6, v7, v8, v9, v10});
  host_log.directory = text_dir;
  return bindtest::host_result;
}

extern "C" int host_message_to_buffer(TevWord context, TevWchar* buffer, const TevWchar* msg_file,
                                      const char* key, TevWord v1, TevWord v2, TevWord v3, TevWord v4,
                                      TevWord v5, TevWord v6, TevWord v7, TevWord v8, TevWord v9, TevWord v10,
                                      const char* text_dir) {
  log("TevMessageToBuffer", context,
      {word(buffer), word(msg_file), word(key), v1, v2, v3, v4, v5, v6, v7, v8, v9, v10});
  host_log.directory = text_dir;
  return bindtest::host_result;
}

// There is no result to return, so only the log shows the call.
extern "C" void host_polyline_draw(TevWord context, TevPoint3d* points, int count) {
  log("TevGraphicsPolylineDraw", context, {word(points), static_cast<TevWord>(count)});
}

extern "C" int host_gtolleaders_free(TevWord context, void* leaders) {
  log("TevGtolleadersFree", context, {word(leaders)});
  return bindtest::host_result;
}

extern "C" int host_array_free(TevWord context, void* p_array) {
  // Kept apart from host_log, so the calling entry's record survives TevArrayFree being called
  // after it.
  ++bindtest::array_free_calls;
  bindtest::array_free_context = context;
  bindtest::array_free_word = word(p_array);
  return bindtest::array_free_result;
}

extern "C" int host_term_plus(TevWord only_word) {
  // The only word is logged in the context slot, with no further words.
  log("tev_term_plus", only_word, {});
  return bindtest::host_result;
}

extern "C" int host_pass_version_info(TevWord context, int plugin_version) {
  log("tevdev_pass_version_info", context, {static_cast<TevWord>(plugin_version)});
  return bindtest::host_result;
}

extern "C" int host_height_set(TevWord context, void* style, double height) {
  log("TevTextStyleHeightSet", context, {word(style)});
  // Set after log(), because log() clears doubles.
  host_log.doubles = {height};
  return bindtest::host_result;
}

extern "C" int host_param_eval(TevWord context, int before, double value, int after) {
  log("TevSurfaceParamEval", context, {static_cast<TevWord>(before), static_cast<TevWord>(after)});
  host_log.doubles = {value};
  return bindtest::host_result;
}
