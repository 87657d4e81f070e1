/*
 * Drives one run of the test host: run loads the model, prepares the session and loads the
 * plug-in, start calls user_initialize_plus with the entry table and the context word, the session
 * runs its steps, stop calls user_terminate_plus, and finish_display reports leftover arrays and
 * writes the optional picture. The constructor publishes the host in g_host so that host functions
 * the plug-in calls reach it through current_host. started_ ties stop to a successful start, and
 * end_requested_ keeps the plug-in's request to end the session.
 */
#include "host.h"

#include <array>
#include <cstdio>
#include <string>

#include "entries.h"
#include "session.h"
#include "svg.h"
#include "text_util.h"

namespace tevhost {

namespace {

// Set by the constructor and cleared by the destructor; current_host dereferences it without a
// check, so it is only usable while a Host exists.
Host* g_host = nullptr;

// Eight hex digits after 0x: kContext prints as "0x7e570001".
std::string hex(TevWord word) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08x", static_cast<unsigned>(word));
  return buf;
}

}  // namespace

Host& current_host() { return *g_host; }

Host::Host(Options options, Output& out)
    : options_(std::move(options)),
      out_(out),
      model_(demo_part()),
      display_(out),
      session_(std::make_unique<Session>(*this)) {
  g_host = this;
  out_.set_trace(options_.trace);
}

Host::~Host() {
  if (g_host == this) g_host = nullptr;
}

bool Host::context_ok(TevWord ctx, const char* function) {
  if (ctx == kContext) return true;
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s got the context word 0x%08x, not the host's 0x%08x", function,
                static_cast<unsigned>(ctx), static_cast<unsigned>(kContext));
  out_.note(buf);
  return false;
}

void Host::request_end(const char* why) {
  // Only the first request prints a line; later ones leave the flag set.
  if (!end_requested_) out_.line(std::string("host: ") + why + "; the session ends after this step");
  end_requested_ = true;
}

bool Host::interactive() const { return session_->interactive(); }

void Host::set_model(Model model) {
  // Cleared before the model is replaced so no highlight or selection refers to the previous
  // model.
  display_.clear();
  model_ = std::move(model);
}

namespace {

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

// The file is read into a fresh Model that becomes current only on success, so a failure keeps the
// demo part.
bool Host::load_model() {
  if (!options_.model_file.empty()) {
    Model model;
    if (!read_model_option(options_, &model)) return false;
    set_model(std::move(model));
  }
  out_.line("host: the current model is " + quoted(model_.name) + ": " +
            std::to_string(model_.features.size()) + " features, " + std::to_string(model_.surfaces.size()) +
            " surfaces, " + std::to_string(model_.edges.size()) + " edges" +
            (options_.model_file.empty() ? " (the built-in demo part)" : ""));
  return true;
}

int Host::finish_display() {
  display_.report_arrays();
  // Leftover arrays are reported even without --svg; only a failed picture write changes the
  // status.
  if (options_.svg_file.empty()) return kExitOk;
  std::string error;
  if (!write_svg_file(options_.svg_file, model_, display_, &error)) {
    std::fprintf(stderr, "tevhost: %s\n", error.c_str());
    return kExitCannotWrite;
  }
  out_.line("host: wrote the picture " + quoted(options_.svg_file));
  return kExitOk;
}

int dump_model(const Options& options) {
  Model model = demo_part();
  if (!read_model_option(options, &model)) return kExitBadInput;
  std::fputs(model_to_json(model).c_str(), stdout);
  return kExitOk;
}

int Host::run() {
  // Each failure before start returns without the plug-in having been started.
  if (!load_model()) return kExitBadInput;
  std::string error;
  if (!session_->prepare(options_.script, options_.interactive, &error)) {
    std::fprintf(stderr, "tevhost: %s\n", error.c_str());
    return kExitBadInput;
  }
  if (!plugin_.load(options_.plugin, &error)) {
    std::fprintf(stderr, "tevhost: %s\n", error.c_str());
    return kExitBadPlugin;
  }
  int status = start();
  if (status == kExitOk) {
    status = session_->run();
    stop();
  }
  // finish_display always runs, but its status counts only when everything before succeeded: a
  // failed start (1) with a failed picture (5) returns 1.
  int end = finish_display();
  return status != kExitOk ? status : end;
}

int Host::start() {
  const std::vector<HostEntry>& table = entry_table();
  out_.line("host: loaded plug-in " + plugin_.name() + "; the entry table lists " +
            std::to_string(table.size()) + " host functions");
  out_.line("host: start-up with version name " + quoted(options_.version_name) + ", build code " +
            quoted(options_.build_code) + ", base directory " + quoted(options_.base_directory) +
            ", language " + std::to_string(options_.language));

  // The plug-in writes its version message here when the host is too old.
  std::array<TevWchar, 512> message{};
  const TevWord host_arg1 = 0, host_arg2 = 0, unused = 0;
  const char* const no_text = "";
  // The traced arguments follow the order of the call below.
  if (out_.tracing())
    out_.begin_call("plug-in user_initialize_plus",
                    "0, 0, " + quoted(options_.version_name) + ", " + quoted(options_.build_code) +
                        ", 0, &message, " + quoted(options_.base_directory) + ", 0, \"\", " + hex(kContext) +
                        ", 0, &table, " + std::to_string(table.size()) + ", " +
                        std::to_string(options_.language),
                    true);
  int result =
      plugin_.initialize()(host_arg1, host_arg2, options_.version_name.c_str(), options_.build_code.c_str(),
                           unused, message.data(), options_.base_directory.c_str(), unused, no_text, kContext,
                           unused, table.data(), static_cast<int>(table.size()), options_.language);
  out_.end_call(std::to_string(result), "");
  if (result != 0) {
    // The buffer was zero-filled, so an untouched one reads empty, and reading stops at its 512
    // units even without a terminator.
    std::string text = utf8_from_wide_n(message.data(), message.size());
    out_.line("host: start-up failed: user_initialize_plus returned " + std::to_string(result) +
              (text.empty() ? "; the message buffer is empty" : "; version message " + quoted(text)));
    return kExitStartupFailed;
  }
  started_ = true;
  out_.line("host: start-up succeeded: user_initialize_plus returned 0");
  return kExitOk;
}

void Host::stop() {
  // Does nothing unless start succeeded, and clears started_ so a second call does nothing either.
  if (!started_) return;
  out_.line("host: shutdown: calling user_terminate_plus");
  out_.begin_call("plug-in user_terminate_plus", "", true);
  int result = plugin_.terminate()();
  out_.end_call(std::to_string(result), "");
  out_.line("host: user_terminate_plus returned " + std::to_string(result));
  started_ = false;
}

}  // namespace tevhost
