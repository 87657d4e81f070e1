/* A plug-in in C that passes doubles to an entry without a typed
   prototype: as their two words (TEV_DOUBLE_WORDS), which builds without
   a warning, or, with DOUBLE_AS_ONE_WORD defined, as one word, which the
   warning the package turns on must catch. */
#include <tev/tev.h>

int app_initialize(TevWord host_arg1, TevWord host_arg2, const char* version_name, const char* build_code,
                   TevWchar* message_buffer) {
  TevMdl model = NULL;
  TevOutline outline;
  double height = 2.5;
  (void)host_arg1;
  (void)host_arg2;
  (void)version_name;
  (void)build_code;
  (void)message_buffer;
  TevMdlCurrentGet(&model);
#ifdef DOUBLE_AS_ONE_WORD
  return TevSolidOutlineCompute((TevWord)model, height, (TevWord)outline, 0, 0);
#else
  return TevSolidOutlineCompute((TevWord)model, TEV_DOUBLE_WORDS(height), (TevWord)outline, 0);
#endif
}

int app_terminate(void) { return 0; }
