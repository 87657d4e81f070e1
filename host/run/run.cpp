#include "run/run.h"

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <string>

#include "run/capture.h"
#include "api/entries.h"
#include "api/guard.h"
#include "api/stubs_file.h"
#include "api/write_watch.h"
#include "base/exit_status.h"
#include "base/paths.h"
#include "base/plugin_text.h"
#include "base/text_file.h"
#include "base/text_util.h"
#include "model/demo_part.h"
#include "model/model_json.h"
#include "run/confine.h"
#include "run/file_paths.h"
#include "run/model_option.h"
#include "run/part_file.h"
#include "run/progress_line.h"
#include "run/transcript.h"
#include "view/html.h"
#include "view/svg.h"

// The C++ runtime's: runs the exit-time code registered for one module.
extern "C" void __cxa_finalize(void* dso);

namespace tevhost {

namespace {

std::string hex(TevWord word) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08x", static_cast<unsigned>(word));
  return buf;
}

// Whether the file can be written, without changing it: one that is not
// there yet is made and taken away again.
bool can_write(const std::string& path, std::string* why) {
  struct stat st {};
  const bool existed = stat(path.c_str(), &st) == 0;
  if (existed && S_ISDIR(st.st_mode)) {
    *why = "it is a directory";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) {
    *why = existed ? "it cannot be written" : "it cannot be made (is the directory there?)";
    return false;
  }
  std::fclose(file);
  if (!existed) std::remove(path.c_str());
  return true;
}

// The files written at the end of a run: the picture and the page.
struct EndFile {
  const std::string& path;
  const char* what;  // "the picture"
  std::string (*render)(const Model&, const Display&);
};
std::array<EndFile, 2> end_files(const Options& options) {
  return {EndFile{options.svg_file, "the picture", svg_picture}, EndFile{options.html_file, "the page", html_page}};
}

// Whether every file the run writes at its end can be written; says why
// not.
bool can_write_end_files(const Options& options) {
  std::string why;
  for (const EndFile& f : end_files(options))
    if (!f.path.empty() && !can_write(start_path(options, f.path), &why)) {
      std::fprintf(stderr, "tevhost: cannot write %s %s: %s\n", f.what, quoted(f.path).c_str(), why.c_str());
      return false;
    }
  return true;
}

// Writes the files of the run's end, each with a transcript line when
// `out` is given; false after saying why one cannot be written.
bool write_end_files(const Options& options, const Model& model, const Display& display, Output* out) {
  std::string why;
  for (const EndFile& f : end_files(options)) {
    if (f.path.empty()) continue;
    const std::string path = start_path(options, f.path);
    if (!write_text_file(path, f.render(model, display), &why)) {
      std::fprintf(stderr, "tevhost: cannot write %s %s: %s\n", f.what, quoted(path).c_str(), why.c_str());
      return false;
    }
    if (out) out->line("host: wrote " + std::string(f.what) + " " + quoted(f.path));
  }
  return true;
}

}  // namespace

Run::Run(Options options, Output& out) : options_(std::move(options)), out_(out), host_(out) {
  out_.set_trace(options_.trace);
  host_.refuse_version(options_.refuse_version);
  host_.name_addresses_with([this](const void* address) { return plugin_.describe(address); });
  catch_interrupt();
  set_watchdog(options_.timeout);
  set_last_words(capture_copy_out);
  // The library's fatal stop ends the process with its own status: exit(2)
  // from its stop function, or from anywhere in a plug-in without symbols.
  set_fatal_stop_test([this](int status, std::uintptr_t caller) {
    const std::string function = plugin_.function_at(caller);
    return function.empty() ? status == kExitFatalStop : function == "crash";
  });
}

Run::~Run() {
  set_watchdog(0);
  set_last_words(nullptr);
  set_fatal_stop_test(nullptr);
}

bool Run::load_model() {
  if (!options_.model_file.empty()) {
    Model model;
    if (!read_model_option(options_, &model)) return false;
    host_.set_model(std::move(model));
  }
  const Model& model = host_.model();
  out_.line("host: the current model is " + quoted(model.name) + ": " +
            std::to_string(model.features.size()) + " features, " + std::to_string(model.surfaces.size()) +
            " surfaces, " + std::to_string(model.edges.size()) + " edges" +
            (options_.model_file.empty() ? " (the built-in demo part)" : ""));
  return true;
}

int Run::finish_display() {
  host_.display().report_arrays();
  return write_end_files(options_, host_.model(), host_.display(), &out_) ? kExitOk : kExitCannotWrite;
}

bool Run::load_stubs() {
  if (options_.stubs_file.empty()) return true;
  std::vector<Stub> stubs;
  std::string error;
  if (!load_stubs_file(options_.stubs_file, &stubs, &error)) {
    std::fprintf(stderr, "tevhost: %s\n", error.c_str());
    return false;
  }
  for (const Stub& stub : stubs)
    if (!host_.stand_ins().set_stub(stub, &error)) {
      std::fprintf(stderr, "tevhost: %s: %s\n", options_.stubs_file.c_str(), error.c_str());
      return false;
    }
  return true;
}

int list_entries() {
  std::fputs(entry_listing().c_str(), stdout);
  return kExitOk;
}

int dump_model(const Options& options) {
  Model model = demo_part();
  if (!can_write_end_files(options)) return kExitCannotWrite;
  if (!read_model_option(options, &model)) return kExitBadInput;
  std::fputs(model_to_json(model).c_str(), stdout);
  // Nothing is shown of it: the picture and the page are the model alone.
  Output quiet(stderr);
  Display display(quiet);
  return write_end_files(options, model, display, nullptr) ? kExitOk : kExitCannotWrite;
}

int Run::check_files() {
  if (!can_write_end_files(options_)) return kExitCannotWrite;
  std::string why;
  if (!options_.record_file.empty() && !can_write(start_path(options_, options_.record_file), &why)) {
    std::fprintf(stderr, "tevhost: cannot write the transcript to %s: %s\n",
                 quoted(options_.record_file).c_str(), why.c_str());
    return kExitCannotWrite;
  }
  std::string text;
  if (!options_.expect_file.empty() && !read_text_file(options_.expect_file, &text, &why)) {
    std::fprintf(stderr, "tevhost: cannot read the expected transcript %s\n", why.c_str());
    return kExitBadInput;
  }
  return kExitOk;
}

int Run::run() {
  if (int status = check_files(); status != kExitOk) return status;
  const bool keep = !options_.expect_file.empty() || !options_.record_file.empty();
  std::string error;
  if (keep && !begin_capture(&error)) {
    std::fprintf(stderr, "tevhost: %s\n", error.c_str());
    return kExitCannotWrite;
  }
  int status = run_session();
  if (options_.strict && out_.notes() > 0) {
    out_.line("host: " + std::to_string(out_.notes()) + (out_.notes() == 1 ? " note" : " notes") +
              "; --strict fails the run");
    if (status == kExitOk) status = kExitNotes;
  }
  if (keep) {
    const std::string transcript = end_capture();
    int settled = loaded_ ? settle_transcript(transcript, options_) : kExitOk;
    if (status == kExitOk) status = settled;
  }
  return status;
}

int Run::run_session() {
  if (!load_model() || !load_stubs()) return kExitBadInput;
  // A picture or a page of the model alone: no plug-in, no session.
  if (options_.plugin.empty()) return finish_display();
  std::string error;
  // A recorded or compared run takes its steps from its script only.
  const bool terminal = options_.expect_file.empty() && options_.record_file.empty();
  if (!host_.session().prepare(options_.script, options_.interactive, terminal, &error)) {
    std::fprintf(stderr, "tevhost: %s\n", error.c_str());
    return kExitBadInput;
  }
  // Loading runs the plug-in's global constructors: under the guard.
  bool loaded = false;
  // Told before it is loaded, for its constructors' exit-time code; kept
  // to the end of the process, as its image stays mapped (see
  // Plugin::load): a fault in its exit-time code is still the plug-in's.
  set_plugin_file(file_name(options_.plugin));
  host_.call({"the plug-in's global constructors, as it is loaded", nullptr, ""}, [&] {
    loaded = plugin_.load(options_.plugin, &error);
    return 0;
  });
  if (!loaded && !host_.crashed()) {
    std::fprintf(stderr, "tevhost: %s\n", error.c_str());
    return kExitBadPlugin;
  }
  // From here on the run has a transcript to settle, even when the
  // constructors crashed.
  loaded_ = true;
  int status = kExitPluginCrashed;
  if (loaded) {
    if (options_.confine) confine_run(options_);
    watch_writes(&out_);
    status = start();
  }
  if (status == kExitOk) {
    status = host_.session().run();
    stop();
  }
  unload();
  watch_writes(nullptr);
  host_.stand_ins().report();
  int end = finish_display();
  if (host_.crashed()) return kExitPluginCrashed;
  return status != kExitOk ? status : end;
}

int Run::start() {
  const std::vector<HostEntry>& table = entry_table();
  out_.line("host: loaded plug-in " + plugin_.name() + "; the entry table lists " +
            std::to_string(table.size()) + " host functions (the test host provides " +
            std::to_string(provided_count()) + "; a stand-in answers the others)");
  out_.line("host: start-up with version name " + quoted(options_.version_name) + ", build code " +
            quoted(options_.build_code) + ", base directory " + quoted(options_.base_directory) +
            ", language " + std::to_string(options_.language));

  // The plug-in writes its version message here when the host is too old.
  std::array<TevWchar, 512> message{};
  const TevWord host_arg1 = 0, host_arg2 = 0, unused = 0;
  const char* const no_text = "";
  const std::string args = "0, 0, " + quoted(options_.version_name) + ", " + quoted(options_.build_code) +
                           ", 0, &message, " + quoted(options_.base_directory) + ", 0, \"\", " +
                           hex(kContext) + ", 0, &table, " + std::to_string(table.size()) + ", " +
                           std::to_string(options_.language);
  int result = host_.call({"user_initialize_plus", nullptr, args}, [&] {
    return plugin_.initialize()(host_arg1, host_arg2, options_.version_name.c_str(),
                                options_.build_code.c_str(), unused, message.data(),
                                options_.base_directory.c_str(), unused, no_text, kContext, unused,
                                table.data(), static_cast<int>(table.size()), options_.language);
  });
  if (host_.crashed()) return kExitPluginCrashed;
  if (result != 0) {
    std::string text = utf8_from_wide_n(message.data(), message.size());
    out_.line("host: start-up failed: user_initialize_plus returned " + std::to_string(result) +
              (text.empty() ? "; the message buffer is empty" : "; version message " + quoted(text)));
    return kExitStartupFailed;
  }
  started_ = true;
  host_.expect_shutdown(true);
  out_.line("host: start-up succeeded: user_initialize_plus returned 0");
  return kExitOk;
}

void Run::stop() {
  if (!started_) return;
  host_.expect_shutdown(false);
  out_.line("host: shutdown: calling user_terminate_plus");
  int result =
      host_.call_after_fault({"user_terminate_plus", nullptr, ""}, [&] { return plugin_.terminate()(); });
  out_.line("host: user_terminate_plus returned " + std::to_string(result));
  started_ = false;
}

void Run::unload() {
  host_.close_to_calls();
  // The plug-in's global destructors and exit handlers, under the guard
  // while the host is still there. Not after a crash: its state is
  // unknown, and its exit-time code is not run at all.
  void* exit_code = plugin_exit_code();
  if (exit_code == nullptr || host_.crashed()) return;
  host_.call({"the plug-in's exit-time code (its global destructors), as it is unloaded", nullptr, ""}, [&] {
    __cxa_finalize(exit_code);
    return 0;
  });
}

}  // namespace tevhost
