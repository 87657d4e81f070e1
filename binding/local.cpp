// API functions that the library answers itself, without the host, and the
// caller of tev_term_plus that supplies the context word.
#include "binding/binding_internal.h"
#include "tev/tev_entries.h"
#include "tev/tev_status.h"
#include "tev/tev_text.h"

namespace {

// Console output of the local answers.
void say(const char* text) { tev_printf("%s", text); }

}  // namespace

extern "C" void TevToolkitMain(void) { say("function TevToolkitMain is not supported\n"); }

extern "C" int VornStart(void) {
  say("function VornStart is not supported\n");
  return TEV_TK_BAD_CONTEXT;
}

extern "C" void TevEventProcess(void) { say("function TevEventProcess is not supported\n"); }

extern "C" int tev_term(void) { return tev_term_plus(tevbind::host_context); }
