#include "run/plugin.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "run/plugin_binary.h"

namespace tevhost {

Plugin::~Plugin() { unload(); }

bool Plugin::load(const std::string& path, std::string* error) {
  unload();
  size_t slash = path.find_last_of('/');
  name_ = slash == std::string::npos ? path : path.substr(slash + 1);
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    *error = "cannot load plug-in " + path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = "cannot load plug-in " + path + ": not a file";
    return false;
  }
  // A file of another kind is named as what it is, not in the loader's words.
  if (std::string advice = wrong_binary_advice_for_file(path, PluginPlatform::kLinuxI386); !advice.empty()) {
    *error = "cannot load plug-in " + path + ": " + advice;
    return false;
  }
  // dlopen searches the library path for names without a slash.
  std::string open_path = path.find('/') == std::string::npos ? "./" + path : path;
  // The plug-in keeps its process-wide state (caches, conversion handles)
  // until the process ends; unloading it must not turn that state into
  // unreachable memory, so its image stays mapped after dlclose.
  handle_ = dlopen(open_path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle_ == nullptr) {
    const char* why = dlerror();
    *error = "cannot load plug-in " + path + ": " + (why ? why : "unknown reason");
    return false;
  }
  initialize_ = reinterpret_cast<InitializeFunction>(dlsym(handle_, "user_initialize_plus"));
  terminate_ = reinterpret_cast<TerminateFunction>(dlsym(handle_, "user_terminate_plus"));
  if (initialize_ == nullptr || terminate_ == nullptr) {
    std::string missing;
    if (initialize_ == nullptr) missing = "user_initialize_plus";
    if (terminate_ == nullptr)
      missing += missing.empty() ? "user_terminate_plus" : " and user_terminate_plus";
    *error = "plug-in " + path + " does not export " + missing;
    unload();
    return false;
  }
  return true;
}

void Plugin::unload() {
  if (handle_ != nullptr) dlclose(handle_);
  handle_ = nullptr;
  initialize_ = nullptr;
  terminate_ = nullptr;
}

std::string Plugin::describe(const void* address) const {
  if (address == nullptr) return "null";
  Dl_info info{};
  char buf[64];
  if (handle_ != nullptr && dladdr(address, &info) != 0 && info.dli_fname != nullptr) {
    const char* file = std::strrchr(info.dli_fname, '/');
    file = file ? file + 1 : info.dli_fname;
    if (name_ == file) {
      if (info.dli_sname != nullptr && info.dli_saddr == address) return info.dli_sname;
      std::snprintf(buf, sizeof buf, "+0x%lx",
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(address) -
                                               reinterpret_cast<uintptr_t>(info.dli_fbase)));
      return name_ + buf;
    }
  }
  std::snprintf(buf, sizeof buf, "0x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(address)));
  return buf;
}

}  // namespace tevhost
