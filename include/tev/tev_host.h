/* The plug-in's side of the host handshake and the host entry table. */
#ifndef TEV_HOST_H
#define TEV_HOST_H

#include "tev_base.h"

/* A host function as listed in the entry table. Its real type is the
   host's; callers cast it to the type of the words they pass. */
typedef int (*TevHostFunction)(void);

/* One record of the host's entry table: 8 bytes, sorted by name in
   unsigned byte order, no name twice. */
typedef struct HostEntry {
  TevHostFunction function;
  const char* name;
} HostEntry;

TEV_EXTERN_C_BEGIN

/* The two exports of every plug-in. The host calls user_initialize_plus
   once after loading the plug-in, with fourteen words, and
   user_terminate_plus once before unloading it. */
TEV_EXPORT int user_initialize_plus(TevWord host_arg1, TevWord host_arg2, const char* version_name,
                                    const char* build_code, TevWord unused5, TevWchar* message_buffer,
                                    const char* base_directory, TevWord unused8, const char* unused9,
                                    TevWord host_context, TevWord unused11, const HostEntry* entry_table,
                                    int entry_count, int language_id);
TEV_EXPORT int user_terminate_plus(void);

/* What every plug-in provides: the application's start and end. */
int app_initialize(TevWord host_arg1, TevWord host_arg2, const char* version_name, const char* build_code,
                   TevWchar* message_buffer);
int app_terminate(void);

/* The host function of that entry name, or null. */
TevHostFunction find_host_entry(const char* name);

/* The host's context word (all bits set before start-up). */
TevWord tev_host_context(void);
/* The text and menus directories built at start-up. */
const char* tev_text_dir(void);
const char* tev_menus_dir(void);
/* The plug-in's own version number (211999430 for this release). */
int tev_plugin_version(void);

/* API functions answered by the library itself: each prints that it is not
   supported; VornStart returns TEV_TK_BAD_CONTEXT. */
void TevToolkitMain(void);
int VornStart(void);
void TevEventProcess(void);
/* Calls the host's tev_term_plus with the context word and returns its
   result. */
int tev_term(void);

TEV_EXTERN_C_END

#endif
