// The host functions a plug-in reaches through the entry table. Each takes
// the host context word first, then the arguments of its entry, then (for
// message and menu-bar entries) the text directory, or (for menu files)
// the menus directory. tev_term_plus takes the context word only.
#ifndef TEVHOST_API_H
#define TEVHOST_API_H

#include "tev/tev_base.h"
#include "tev/tev_types.h"

namespace tevhost::api {

// Start-up and the host's run state.
int tevdev_pass_version_info(TevWord ctx, int plugin_version);
int tev_get_startup_mode(TevWord ctx);
int VornAbort(TevWord ctx);
int VornRunmode(TevWord ctx, int* mode);
int tev_term_plus(TevWord ctx);

}  // namespace tevhost::api

#endif
