// The start-up handshake (first cut: hands over to the application).
#include "tev/tev_host.h"

extern "C" int user_initialize_plus(TevWord host_arg1, TevWord host_arg2, const char* version_name,
                                    const char* build_code, TevWord, TevWchar* message_buffer, const char*,
                                    TevWord, const char*, TevWord, TevWord, const HostEntry*, int, int) {
  return app_initialize(host_arg1, host_arg2, version_name, build_code, message_buffer);
}

extern "C" int user_terminate_plus(void) { return app_terminate(); }
