// The running host as its functions see it: the current model and what is
// shown of it, the user's session, the trace, and the calls into the
// plug-in, each under the guard. The host functions (api.h) reach it
// through current_host(); it is the one object of the host that is
// reached that way.
#ifndef TEVHOST_API_HOST_H
#define TEVHOST_API_HOST_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/records.h"
#include "api/stand_ins.h"
#include "model/model.h"
#include "tev/tev_base.h"
#include "tev/tev_types.h"
#include "user/plugin_side.h"
#include "user/session.h"
#include "view/display.h"
#include "view/output.h"

namespace tevhost {

// The context word the host hands over; every host function checks it.
inline constexpr TevWord kContext = 0x7E570001u;

class Host : public PluginSide {
 public:
  // Becomes the current host until it is destroyed.
  explicit Host(Output& out);
  ~Host() override;
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  Output& out() { return out_; }
  // The current model (the demo part until another is set) and what the
  // host shows of it.
  Model& model() { return model_; }
  Display& display() { return display_; }
  // Makes the model current; highlights, selections and curve records of
  // the one before are forgotten.
  void set_model(Model model);
  // The user's side: menus, commands and the steps of the session.
  Session& session() { return session_; }
  // Who answers the entries the host does not provide, and the stubs.
  StandIns& stand_ins() { return stand_ins_; }

  // Whether tevdev_pass_version_info refuses the plug-in's version.
  bool refuses_version() const { return refuse_version_; }
  void refuse_version(bool refuse) { refuse_version_ = refuse; }

  // How addresses inside the plug-in are named (the loader knows its
  // image); without it, as "0xADDRESS".
  void name_addresses_with(std::function<std::string(const void*)> namer) { namer_ = std::move(namer); }

  // False (and a note) when a host function got another context word, or
  // is called after the session.
  bool context_ok(TevWord ctx, const char* function);

  // The host call in progress or the last one, for a fault report.
  void host_call_begins(const char* name, const std::string& args);
  void host_call_ends(const std::string& result);
  void host_call_amends(const std::string& args);

  // The geometry data records of the model's edges and surfaces.
  Records& records() { return records_; }
  // The normals at the points of each surface's mesh, by surface: empty
  // until a host function works them out and keeps them here; forgotten
  // with the model.
  std::vector<std::vector<Vec3>>& mesh_normals() { return mesh_normals_; }

  // PluginSide.
  std::string describe(const void* address) const override;
  int call(const PluginCall& call, const std::function<int()>& invoke) override;
  bool crashed() const override { return faults_ > 0; }

  // A call into the plug-in that is made even after it faulted (its
  // shutdown): a fault is reported like any other.
  int call_after_fault(const PluginCall& call, const std::function<int()>& invoke);

  // After the session: every host call is refused with a note (the
  // plug-in's exit-time code may still call).
  void close_to_calls() { closed_ = true; }
  bool closed_to_calls() const { return closed_; }

  // Whether the plug-in's shutdown will be called: a fault report says
  // so.
  void expect_shutdown(bool expected) { shutdown_follows_ = expected; }

  // Calls into the plug-in nested deeper than this (through host calls
  // that call back, such as a visit that visits again) are refused.
  static constexpr int kMaxNesting = 64;

 private:
  int guarded(const PluginCall& call, const std::function<int()>& invoke);
  // `where` names the call: "the action of sample -ex1 (sample.so+0x...)".
  void report_fault(const PluginCall& call, std::string where, const struct Fault& fault,
                    bool inside_host_call, unsigned calls_before);

  // The host call begun last, and how many host calls are running (the
  // plug-in may call the host from a callback the host is making).
  struct LastCall {
    std::string name, args, result;
    int depth = 0;
    bool running = false;
    unsigned serial = 0;  // how many host calls had begun with it
  };

  Output& out_;
  Model model_;
  Display display_;
  Session session_;
  StandIns stand_ins_;
  bool refuse_version_ = false;
  std::function<std::string(const void*)> namer_;
  Records records_;
  std::vector<std::vector<Vec3>> mesh_normals_;
  LastCall last_call_;
  int running_calls_ = 0;
  unsigned calls_begun_ = 0;
  int faults_ = 0;
  bool shutdown_follows_ = false;
  bool closed_ = false;
  bool said_not_called_ = false;
};

// The host whose functions the plug-in is calling.
Host& current_host();

}  // namespace tevhost

#endif
