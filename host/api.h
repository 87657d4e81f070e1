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

// The menu bar, commands and menus.
int TevMenubarMenuAdd(TevWord ctx, const char* menu, const char* label_key, const char* neighbour,
                      int right_of_neighbour, const TevWchar* msg_file, const char* text_dir);
int TevCmdActionAdd(TevWord ctx, const char* name, TevAction action, int priority, TevAccessFunction access,
                    int non_active_window, int accessory_window, TevWord* command_id);
int TevMenubarmenuPushbuttonAdd(TevWord ctx, const char* parent_menu, const char* button,
                                const char* label_key, const char* help_key, const char* neighbour,
                                int right_of_neighbour, TevWord command_id, const TevWchar* msg_file,
                                const char* text_dir);
int TevMenuFileRegister(TevWord ctx, const char* menu, const char* menu_file, int* menu_id,
                        const char* menus_dir);
int TevMenubuttonActionSet(TevWord ctx, const char* menu, const char* button, TevAction action,
                           TevWord app_data, TevWord app_int);
int TevMenuCreate(TevWord ctx, int menu_type, const char* menu, int* menu_id);
int TevMenubuttonActivate(TevWord ctx, const char* menu, const char* button);
int TevMenubuttonDeactivate(TevWord ctx, const char* menu, const char* button);
int TevMenuProcess(TevWord ctx, const char* menu, int* action_result);
int TevMenuDelete(TevWord ctx);

// The message area. The message entries pass ten value words (addresses)
// after the key, then the text directory.
int TevMessageDisplay(TevWord ctx, const TevWchar* msg_file, const char* key, const void* v1, const void* v2,
                      const void* v3, const void* v4, const void* v5, const void* v6, const void* v7,
                      const void* v8, const void* v9, const void* v10, const char* text_dir);
int TevMessageToBuffer(TevWord ctx, TevWchar* buffer, const TevWchar* msg_file, const char* key,
                       const void* v1, const void* v2, const void* v3, const void* v4, const void* v5,
                       const void* v6, const void* v7, const void* v8, const void* v9, const void* v10,
                       const char* text_dir);
int TevMessageClear(TevWord ctx);

}  // namespace tevhost::api

#endif
