#include "run/run.h"

#include <array>
#include <cstdio>
#include <string>

#include "api/entries.h"
#include "api/stubs_file.h"
#include "base/exit_status.h"
#include "base/text_util.h"
#include "model/demo_part.h"
#include "model/model_json.h"
#include "view/svg.h"

namespace tevhost {

namespace {

std::string hex(TevWord word) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08x", static_cast<unsigned>(word));
  return buf;
}

// The model of --model into *model (which keeps the demo part without
// it); false after saying why.
bool read_model_option(const Options& options, Model* model) {
  if (options.model_file.empty()) return true;
  std::string error;
  if (load_model_file(options.model_file, model, &error)) return true;
  std::fprintf(stderr, "tevhost: %s\n", error.c_str());
  return false;
}

}  // namespace

Run::Run(Options options, Output& out) : options_(std::move(options)), out_(out), host_(out) {
  out_.set_trace(options_.trace);
  host_.refuse_version(options_.refuse_version);
  host_.name_addresses_with([this](const void* address) { return plugin_.describe(address); });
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
  if (options_.svg_file.empty()) return kExitOk;
  std::string error;
  if (!write_svg_file(options_.svg_file, host_.model(), host_.display(), &error)) {
    std::fprintf(stderr, "tevhost: %s\n", error.c_str());
    return kExitCannotWrite;
  }
  out_.line("host: wrote the picture " + quoted(options_.svg_file));
  return kExitOk;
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
  if (!read_model_option(options, &model)) return kExitBadInput;
  std::fputs(model_to_json(model).c_str(), stdout);
  return kExitOk;
}

int Run::run() {
  if (!load_model() || !load_stubs()) return kExitBadInput;
  std::string error;
  if (!host_.session().prepare(options_.script, options_.interactive, &error)) {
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
