// The command line of tevhost.
#ifndef TEVHOST_RUN_OPTIONS_H
#define TEVHOST_RUN_OPTIONS_H

#include <string>

namespace tevhost {

struct Options {
  std::string plugin;  // empty: no plug-in (--dump-model, or a picture of --model)
  std::string version_name = "21";
  std::string build_code = "1999430";
  std::string base_directory = ".";
  int language = 0;
  bool refuse_version = false;
  bool trace = false;
  std::string model_file;    // empty: the built-in demo part
  std::string svg_file;      // empty: no picture
  std::string html_file;     // empty: no 3D page
  std::string script;        // session script ("-": standard input)
  bool interactive = false;  // steps from a person at the terminal
  bool dump_model = false;   // print the model and exit
  bool strict = false;       // notes make the exit status kExitNotes
  bool confine = false;      // the plug-in cannot write outside the working directory
  std::string expect_file;   // compare the transcript with this one
  std::string record_file;   // write the transcript here
  std::string stubs_file;    // stubs for the session (JSON); empty: none
  bool list_entries = false; // print the entry table and exit
  double timeout = 0;        // --timeout: seconds a call into the plug-in may go on; 0: no limit
  // Where the host started: relative files above lead there all run long
  // (run/file_paths.h). Set at start-up, not by the command line.
  std::string working_directory;
};

// Reads the command line into *options. Returns -1 when the host is to
// run; otherwise it has printed the help text, the version or what is
// wrong with the command line, and returns the exit status to end with.
int parse_options(int argc, char** argv, Options* options);

}  // namespace tevhost

#endif
