// The serious-error hook. Call sites hand over their location name and
// message so that the hook keeps one interface for all of them; in this
// system the hook is closed and has no effect.
#include "tev/tev_diag.h"

extern "C" int dbg_err_crash(const char* /*location*/, const char* /*format*/, ...) { return 0; }
