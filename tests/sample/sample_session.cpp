/*
 * Runs the host program on a written session script with one of the two plug-in builds, and reads
 * back what the run printed. run_session writes the script, sets or clears TEV_FAILINJECT around
 * the run, and returns the child's result. command_results and count pick things out of the
 * standard output. watch_report parses the heap watcher's "failinject: " lines from standard error
 * into a WatchReport.
 */
#include "sample_session.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "run_host.h"

namespace samplehost {

// Both plug-in paths are fixed when the tests are built, through these macros.
std::string sample_plugin() { return TEVHOST_SAMPLE_PLUGIN; }
std::string failinject_plugin() { return TEVHOST_FAILINJECT_PLUGIN; }

tevtest::ChildResult run_session(const std::string& dir, const std::string& script, const std::string& plugin,
                                 long fail_at) {
  hosttest::write_file(dir + "/s.txt", script);
  if (fail_at > 0) {
    // Set only for this run and removed again at 139, so a later run made by the same test process
    // does not inherit a failure point.
    setenv("TEV_FAILINJECT", std::to_string(fail_at).c_str(), 1);
  } else {
    unsetenv("TEV_FAILINJECT");
  }
  // The script is named only by its relative name "s.txt", while the run is given dir as its
  // directory.
  tevtest::ChildResult r =
      hosttest::run_host({"--base-dir", TEVHOST_SAMPLE_BASE, "--script", "s.txt", plugin}, dir);
  unsetenv("TEV_FAILINJECT");
  return r;
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // Searching again from at + 1 lets matches overlap: "aa" occurs twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::vector<std::string> command_results(const std::string& transcript) {
  std::vector<std::string> results;
  std::istringstream lines(transcript);
  std::string line;
  while (std::getline(lines, line)) {
    // A line counts only when it starts with "menu: sample -ex" and also holds " returned ", so
    // the menu's other lines are skipped.
    if (line.rfind("menu: sample -ex", 0) == 0 && line.find(" returned ") != std::string::npos)
      results.push_back(line);
  }
  return results;
}

std::string top_face_drawing() {
  return hosttest::read_file(std::string(TEVHOST_TEST_SOURCE_DIR) + "/data/demo.dxf");
}

WatchReport watch_report(const std::string& err) {
  WatchReport report;
  bool totals = false, chain = false;
  std::istringstream lines(err);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("failinject: ", 0) != 0) continue;
    const char* text = line.c_str();
    char button[16] = {};
    WatchReport::Command c;
    // ">= 1" accepts the totals line once the request count is read, even if the failed count is
    // not there.
    if (std::sscanf(text, "failinject: requests %ld; failed %ld", &report.requests, &report.failed) >= 1) {
      totals = true;
    } else if (std::sscanf(
                   text,
                   "failinject: %15s runs %ld; requests %ld then %ld..%ld; blocks after %ld then %ld..%ld",
                   button, &c.runs, &c.requests.first, &c.requests.least, &c.requests.most,
                   &c.blocks_after.first, &c.blocks_after.least, &c.blocks_after.most) == 8) {
      // A later line for the same button replaces the earlier one.
      report.commands[button] = c;
    } else if (std::sscanf(text, "failinject: chain sound; library blocks %ld; C++ blocks %ld",
                           &report.library_blocks, &report.cpp_blocks) == 2) {
      report.chain_sound = true;
      chain = true;
    } else if (line.rfind("failinject: chain broken", 0) == 0) {
      // A broken chain still counts as the chain line having been seen, so the report can be
      // complete while chain_sound stays false.
      chain = true;
    }
  }
  // Complete only when both the totals line and a chain line came; the per-command lines are not
  // required for this.
  report.complete = totals && chain;
  return report;
}

}  // namespace samplehost
