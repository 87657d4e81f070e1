// Loading a plug-in shared object the way Vorn loads one: open it, find
// its two exports, nothing else.
#ifndef TEVHOST_RUN_PLUGIN_H
#define TEVHOST_RUN_PLUGIN_H

#include <string>

#include "tev/tev_host.h"

namespace tevhost {

using InitializeFunction = decltype(&user_initialize_plus);
using TerminateFunction = decltype(&user_terminate_plus);

class Plugin {
 public:
  Plugin() = default;
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;
  ~Plugin();

  // Opens the file and finds both exports. On failure returns false and
  // says why in *error (which file, and what is wrong with it).
  bool load(const std::string& path, std::string* error);
  // Closes the file (the exports are gone afterwards).
  void unload();

  InitializeFunction initialize() const { return initialize_; }
  TerminateFunction terminate() const { return terminate_; }
  // The file name without its directory.
  const std::string& name() const { return name_; }

  // A stable name for an address inside the plug-in: its symbol if the
  // plug-in exports one, else "name+0xOFFSET" from the plug-in's load
  // address, the same in every run of the same build. Null is "null";
  // an address outside the plug-in is "0xADDRESS".
  std::string describe(const void* address) const;

 private:
  void* handle_ = nullptr;
  InitializeFunction initialize_ = nullptr;
  TerminateFunction terminate_ = nullptr;
  std::string name_;
};

}  // namespace tevhost

#endif
