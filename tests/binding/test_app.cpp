/*
 * Defines the application entry points the handshake tests link against: each call is counted, its
 * arguments are stored in bindtest::app, and it returns the result a test set there beforehand.
 */
#include "test_app.h"

namespace bindtest {
AppLog app;
}

extern "C" int app_initialize(TevWord host_arg1, TevWord host_arg2, const char* version_name,
                              const char* build_code, TevWchar* message_buffer) {
  auto& app = bindtest::app;
  ++app.initialize_calls;
  app.arg1 = host_arg1;
  app.arg2 = host_arg2;
  app.version_name = version_name;
  // A copy of the text, so tests can compare it after the caller's string is gone.
  app.version_text = version_name != nullptr ? version_name : "(null)";
  app.build_code = build_code;
  app.message_buffer = message_buffer;
  return app.initialize_result;
}

extern "C" int app_terminate(void) {
  ++bindtest::app.terminate_calls;
  return bindtest::app.terminate_result;
}
