// Loading a plug-in DLL the way Vorn loads one on Windows: LoadLibrary, its
// two exports by name, nothing else.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "run/plugin.h"

namespace tevhost {

namespace {

// "The specified module could not be found." without the trailing line end.
std::string system_message(DWORD code) {
  char text[512] = {};
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                           MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), text, sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ')) text[--n] = '\0';
  if (n == 0) std::snprintf(text, sizeof text, "error %lu", static_cast<unsigned long>(code));
  return text;
}

HMODULE module_of(void* handle) { return static_cast<HMODULE>(handle); }

// The export by name as the function type it has (FARPROC is a stand-in).
template <typename Function>
Function export_of(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

Plugin::~Plugin() { unload(); }

bool Plugin::load(const std::string& path, std::string* error) {
  unload();
  size_t slash = path.find_last_of("/\\");
  name_ = slash == std::string::npos ? path : path.substr(slash + 1);
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    *error = "cannot load plug-in " + path + ": " + system_message(GetLastError());
    return false;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    *error = "cannot load plug-in " + path + ": not a file";
    return false;
  }
  // LoadLibrary searches the system's directories for a bare name; the
  // plug-in named on the command line is the file in the current one.
  // LoadLibrary wants backslashes.
  std::string open_path = path.find_first_of("/\\") == std::string::npos ? ".\\" + path : path;
  for (char& c : open_path)
    if (c == '/') c = '\\';
  // No dialog box for a DLL that cannot be loaded: the error comes back.
  UINT old_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryExA(open_path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  DWORD why = GetLastError();
  SetErrorMode(old_mode);
  if (module == nullptr) {
    *error = "cannot load plug-in " + path + ": " + system_message(why);
    return false;
  }
  handle_ = module;
  initialize_ = export_of<InitializeFunction>(module, "user_initialize_plus");
  terminate_ = export_of<TerminateFunction>(module, "user_terminate_plus");
  if (initialize_ == nullptr || terminate_ == nullptr) {
    const std::string missing = initialize_ != nullptr ? "user_terminate_plus"
                                : terminate_ != nullptr ? "user_initialize_plus"
                                                        : "user_initialize_plus and user_terminate_plus";
    *error = "plug-in " + path + " does not export " + missing;
    unload();
    return false;
  }
  return true;
}

void Plugin::unload() {
  // The plug-in keeps its process-wide state until the process ends (as
  // the Linux host keeps its image mapped): the DLL is never freed, only
  // forgotten.
  handle_ = nullptr;
  initialize_ = nullptr;
  terminate_ = nullptr;
}

std::string Plugin::describe(const void* address) const {
  if (address == nullptr) return "null";
  char buf[64];
  HMODULE module = nullptr;
  if (handle_ != nullptr &&
      GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         static_cast<const char*>(address), &module) &&
      module == module_of(handle_)) {
    // The two exports by name, like the symbols the Linux host finds.
    for (const char* name : {"user_initialize_plus", "user_terminate_plus"})
      if (export_of<const void*>(module, name) == address) return name;
    std::snprintf(buf, sizeof buf, "+0x%lx",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(address) -
                                             reinterpret_cast<uintptr_t>(module)));
    return name_ + buf;
  }
  std::snprintf(buf, sizeof buf, "0x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(address)));
  return buf;
}

}  // namespace tevhost
