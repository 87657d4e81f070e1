#include "run/run.h"

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>

#include "api/capture.h"
#include "api/entries.h"
#include "api/guard.h"
#include "api/stubs_file.h"
#include "base/exit_status.h"
#include "base/text_util.h"
#include "model/demo_part.h"
#include "model/model_json.h"
#include "run/part_file.h"
#include "run/progress_line.h"
#include "run/transcript.h"
#include "view/html.h"
#include "view/svg.h"

namespace tevhost {

namespace {

std::string hex(TevWord word) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08x", static_cast<unsigned>(word));
  return buf;
}

// The model of --model into *model (which keeps the demo part without
// it): a model file, or a part the converter turns into one. False after
// saying why.
bool read_model_option(const Options& options, Model* model) {
  const std::string& file = options.model_file;
  if (file.empty()) return true;
  ProgressLine progress(file);
  std::string error;
  bool loaded = false;
  if (is_part_file(file)) {
    std::string text;
    if (!convert_part(file, &text, &error)) {
      if (!error.empty()) std::fprintf(stderr, "tevhost: %s\n", error.c_str());
      return false;
    }
    loaded = load_model_text(text, file + " (as converted)", model, &error, std::ref(progress));
  } else {
    loaded = load_model_file(file, model, &error, std::ref(progress));
  }
  if (loaded) return true;
  std::fprintf(stderr, "tevhost: %s\n", error.c_str());
  return false;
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
  bool (*write)(const std::string&, const Model&, const Display&, std::string*);
};
std::array<EndFile, 2> end_files(const Options& options) {
  return {EndFile{options.svg_file, "the picture", write_svg_file},
          EndFile{options.html_file, "the page", write_html_file}};
}

// Whether every file the run writes at its end can be written; says why
// not.
bool can_write_end_files(const Options& options) {
  std::string why;
  for (const EndFile& f : end_files(options))
    if (!f.path.empty() && !can_write(f.path, &why)) {
      std::fprintf(stderr, "tevhost: cannot write %s %s: %s\n", f.what, quoted(f.path).c_str(), why.c_str());
      return false;
    }
  return true;
}

// Writes the files of the run's end, each with a transcript line when
// `out` is given; false after saying why one cannot be written.
bool write_end_files(const Options& options, const Model& model, const Display& display, Output* out) {
  std::string error;
  for (const EndFile& f : end_files(options)) {
    if (f.path.empty()) continue;
    if (!f.write(f.path, model, display, &error)) {
      std::fprintf(stderr, "tevhost: %s\n", error.c_str());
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
  if (!options_.record_file.empty() && !can_write(options_.record_file, &why)) {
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
    int settled = settle_transcript(end_capture(), options_);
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
  if (!plugin_.load(options_.plugin, &error)) {
    std::fprintf(stderr, "tevhost: %s\n", error.c_str());
    return kExitBadPlugin;
  }
  int status = start();
  if (status == kExitOk) {
    status = host_.session().run();
    stop();
  }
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
  out_.line("host: start-up succeeded: user_initialize_plus returned 0");
  return kExitOk;
}

void Run::stop() {
  if (!started_) return;
  out_.line("host: shutdown: calling user_terminate_plus");
  int result =
      host_.call_after_fault({"user_terminate_plus", nullptr, ""}, [&] { return plugin_.terminate()(); });
  out_.line("host: user_terminate_plus returned " + std::to_string(result));
  started_ = false;
}

}  // namespace tevhost
