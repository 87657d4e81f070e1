// The application side of the handshake tests: app_initialize and
// app_terminate record how they were called.
#ifndef TEV_TESTS_BINDING_TEST_APP_H
#define TEV_TESTS_BINDING_TEST_APP_H

#include <string>

#include "tev/tev_host.h"

namespace bindtest {

struct AppLog {
  int initialize_calls = 0;
  int terminate_calls = 0;
  TevWord arg1 = 0;
  TevWord arg2 = 0;
  const char* version_name = nullptr;
  std::string version_text;  // the version name's text ("(null)" for null)
  const char* build_code = nullptr;
  TevWchar* message_buffer = nullptr;
  int initialize_result = 0;  // what app_initialize returns
  int terminate_result = 0;   // what app_terminate returns
};
extern AppLog app;

}  // namespace bindtest

#endif
