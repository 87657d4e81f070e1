// Host functions of start-up and of the host's run state.
#include <string>

#include "api/api.h"
#include "api/call.h"
#include "api/host.h"

namespace tevhost::api {

// Answers 1 when the host accepts the plug-in's version and 0 when it refuses it. Only the host's
// --refuse-version setting decides; the number itself is never compared, only written to the
// output.
int tevdev_pass_version_info(TevWord ctx, int plugin_version) {
  Call call("tevdev_pass_version_info", ctx, plugin_version);
  // If the context is unusable, the call ends here with TEV_TK_BAD_CONTEXT before the host is
  // touched.
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  Host& host = current_host();
  bool accept = !host.refuses_version();
  host.out().line("host: the plug-in's version is " + std::to_string(plugin_version) +
                  (accept ? "; accepted" : "; refused (--refuse-version)"));
  return call.result(accept ? 1 : 0);
}

int tev_get_startup_mode(TevWord ctx) {
  Call call("tev_get_startup_mode", ctx);
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  // 0: the host started normally, with its user interface.
  return call.result(0);
}

int VornAbort(TevWord ctx) {
  Call call("VornAbort", ctx);
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  // This only asks the session to end, with this reason. The plug-in's call still returns 0
  // normally.
  current_host().session().request_end("the plug-in asked the host to abort");
  return call.result(0);
}

int VornRunmode(TevWord ctx, int* mode) {
  Call call("VornRunmode", ctx, out(mode, "mode"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  // The context is checked first, so a bad context is reported before a null mode.
  if (mode == nullptr) return call.result(TEV_TK_BAD_INPUTS);
  // 0: a person at a terminal; 1: a session script.
  *mode = current_host().session().interactive() ? 0 : 1;
  return call.result(0, "mode=" + std::to_string(*mode));
}

int tev_term_plus(TevWord ctx) {
  Call call("tev_term_plus", ctx);
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  // This makes the same request as VornAbort; only the reason given differs.
  current_host().session().request_end("the plug-in asked to be terminated");
  return call.result(0);
}

}  // namespace tevhost::api
