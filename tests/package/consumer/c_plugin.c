/* A small plug-in in C: the public headers must compile as C and the
   library must link into a plug-in that exports just its two functions. */
#include <stdio.h>
#include <tev/tev.h>

static int on_button(TevWord app_data, TevWord app_int) {
  (void)app_data;
  (void)app_int;
  return TevMenuDelete();
}

int app_initialize(TevWord host_arg1, TevWord host_arg2, const char* version_name, const char* build_code,
                   TevWchar* message_buffer) {
  TevMdl model = NULL;
  int menu_id = 0;
  (void)host_arg1;
  (void)host_arg2;
  (void)message_buffer;
  printf("external plug-in on %s %s, version %d\n", version_name, build_code, tev_plugin_version());
  if (TevMdlCurrentGet(&model) != TEV_TK_NO_ERROR) printf("%s\n", tev_status_name(TEV_TK_GENERAL_ERROR));
  TevMenuFileRegister("external", "external.mnu", &menu_id);
  TevMenubuttonActionSet("external", "QUIT", on_button, 0, 0);
  TevMessageClear();
  TevWindowActivate(0);
  return 0;
}

int app_terminate(void) {
  printf("external END\n");
  return 0;
}
