// The sample plug-in in the test host: sessions run by the host program,
// and what the failure-injecting build of the sample reports.
#ifndef TEV_TESTS_SAMPLE_SAMPLE_SESSION_H
#define TEV_TESTS_SAMPLE_SAMPLE_SESSION_H

#include <map>
#include <string>
#include <vector>

#include "support/child.h"

namespace samplehost {

// The plug-ins: the sample as shipped, and built with the heap watcher.
std::string sample_plugin();
std::string failinject_plugin();

// Runs the plug-in with the session script (written to s.txt) in the
// directory. TEV_FAILINJECT is set to fail_at for the run (0: unset).
tevtest::ChildResult run_session(const std::string& dir, const std::string& script,
                                 const std::string& plugin = sample_plugin(), long fail_at = 0);

// How often what occurs in text.
size_t count(const std::string& text, const std::string& what);

// The lines "menu: sample -exN returned R" of a transcript, in order.
std::vector<std::string> command_results(const std::string& transcript);

// The drawing of the demo part's top face (S1), byte for byte.
std::string top_face_drawing();

// What the heap watcher of the failure-injecting build reported at exit.
struct WatchReport {
  struct Range {
    long first = -1, least = -1, most = -1;  // the first run, then the later ones
  };
  struct Command {
    long runs = 0;
    Range requests;      // heap requests a run made
    Range blocks_after;  // blocks live after a run
  };
  bool complete = false;  // every line of the report was there
  long requests = 0;
  long failed = 0;  // the request that failed, 0 for none
  bool chain_sound = false;
  long library_blocks = -1;
  long cpp_blocks = -1;
  std::map<std::string, Command> commands;  // by button
};
WatchReport watch_report(const std::string& err);

}  // namespace samplehost

#endif
