// Loading a plug-in shared object the way Vorn loads one: open it, find
// its two exports, nothing else.
#ifndef TEVHOST_RUN_PLUGIN_H
#define TEVHOST_RUN_PLUGIN_H

#include <cstdint>
#include <string>
#include <vector>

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
  // address, the same in every run of the same build, followed by the
  // function that holds it where the plug-in has symbols:
  // "crash_plugin.so+0x1234 (null_write)". Null is "null"; code of
  // another module is "libc.so.6+0xOFFSET"; any other address "0xADDRESS".
  std::string describe(const void* address) const;

  // Whether the address lies in the plug-in's image.
  bool contains(std::uintptr_t address) const;
  // The name of the plug-in's function that holds the address, from its
  // symbol table; empty without symbols or outside every function.
  std::string function_at(std::uintptr_t address) const;

 private:
  struct Function {
    std::uintptr_t start, size;  // from the image's load address
    std::string symbol;          // as the symbol table has it
    // Its name as reports show it, made from the symbol when first asked
    // for: a plug-in has thousands of functions and a run names few.
    mutable std::string name;
  };
  // The name of the function at that offset from the image's load address.
  std::string function_at_offset(std::uintptr_t offset) const;
  // The functions of the plug-in's symbol table (or, stripped, of its
  // exports), by address.
  void read_symbols(const std::string& path);

  void* handle_ = nullptr;
  std::vector<Function> functions_;
  InitializeFunction initialize_ = nullptr;
  TerminateFunction terminate_ = nullptr;
  std::string name_;
};

}  // namespace tevhost

#endif
