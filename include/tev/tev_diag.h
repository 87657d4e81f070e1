/* Error reporting: the serious-error hook, error reports, the fatal stop. */
#ifndef TEV_DIAG_H
#define TEV_DIAG_H

#include "tev_base.h"

TEV_EXTERN_C_BEGIN

/* The serious-error hook. Closed in this system: it has no effect. The
   location name and the format may be null. */
int dbg_err_crash(const char* location, const char* format, ...);

/* Raise for a recovery point; none is ever set up, so it returns. */
void error_break(const char* text);
/* Prints "<location>:  <text>" and raises through error_break; returns. */
void report_memory_error(const char* location, const char* text);
/* Prints "<location>:  <text>" and stops the process through crash. */
TEV_NORETURN void report_fatal(const char* location, const char* text);
/* The fatal stop: exit status 2, or an abnormal termination at the point
   of failure when ALLOW_CRASH is set. */
TEV_NORETURN void crash(void);

TEV_EXTERN_C_END

#endif
