// Callers that pass doubles by value to two word entries. The entries take
// 32-bit words; this translation unit declares them with the types its
// host functions have, as a plug-in author would, and never sees
// tev_entries.h.
#include "tev/tev_base.h"

extern "C" int TevTextStyleHeightSet(void* style, double height);         // 3 words
extern "C" int TevSurfaceParamEval(int before, double value, int after);  // 4 words

int call_height_set(void* style, double height) { return TevTextStyleHeightSet(style, height); }
int call_param_eval(int before, double value, int after) { return TevSurfaceParamEval(before, value, after); }
