// Typed host functions for the binding tests, defined in host_functions.cpp
// (built at -O2, never seen together with the callers). Each records what
// it received in `host_log` and returns `host_result`.
#ifndef TEV_TESTS_BINDING_HOST_FUNCTIONS_H
#define TEV_TESTS_BINDING_HOST_FUNCTIONS_H

#include <string>
#include <vector>

#include "tev/tev.h"

namespace bindtest {

// What the last host function received: its name, the context word, and
// its arguments as recorded by that function.
struct HostLog {
  std::string function;
  TevWord context = 0;
  std::vector<TevWord> words;  // the word arguments, pointers as words
  std::vector<double> doubles;
  std::string directory;  // the directory text, for T and M entries
  int calls = 0;
};
extern HostLog host_log;
extern int host_result;
// TevArrayFree's host function keeps its own record, apart from the entry
// that calls it.
extern int array_free_result;
extern int array_free_calls;
extern TevWord array_free_context;
extern TevWord array_free_word;

}  // namespace bindtest

extern "C" {
int host_select(TevWord context, const char* filter, int max_count, void* initial, void* functions,
                void* environment, void* app_data, TevSelection** selections, int* count);
int host_mdl_current_get(TevWord context, TevMdl* model);
int host_menu_file_register(TevWord context, const char* menu, const char* menu_file, int* menu_id,
                            const char* menus_dir);
int host_message_display(TevWord context, const TevWchar* msg_file, const char* key, TevWord v1, TevWord v2,
                         TevWord v3, TevWord v4, TevWord v5, TevWord v6, TevWord v7, TevWord v8, TevWord v9,
                         TevWord v10, const char* text_dir);
int host_message_to_buffer(TevWord context, TevWchar* buffer, const TevWchar* msg_file, const char* key,
                           TevWord v1, TevWord v2, TevWord v3, TevWord v4, TevWord v5, TevWord v6, TevWord v7,
                           TevWord v8, TevWord v9, TevWord v10, const char* text_dir);
void host_polyline_draw(TevWord context, TevPoint3d* points, int count);
int host_gtolleaders_free(TevWord context, void* leaders);
int host_array_free(TevWord context, void* p_array);
int host_term_plus(TevWord only_word);
int host_pass_version_info(TevWord context, int plugin_version);
// Two entries whose host functions take doubles by value: a double as the
// last argument and one between two ints.
int host_height_set(TevWord context, void* style, double height);
int host_param_eval(TevWord context, int before, double value, int after);
}

// Callers in a translation unit of their own that declare these two entries
// with their doubles (double_callers.cpp).
int call_height_set(void* style, double height);
int call_param_eval(int before, double value, int after);

#endif
