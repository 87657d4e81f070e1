// What a plug-in file is, told from its first bytes, for every loader of
// the test host (the Linux one and the Windows one): a file the loader
// cannot take (a Windows DLL in the Linux host, a 64-bit build) is named
// with what it is and what to build instead, not in the system loader's
// words.
#ifndef TEVHOST_RUN_PLUGIN_BINARY_H
#define TEVHOST_RUN_PLUGIN_BINARY_H

#include <string>

namespace tevhost {

// The kind of plug-in a loader takes.
enum class PluginPlatform {
  kLinuxI386,  // a 32-bit x86 ELF shared object (.so)
  kWin32,      // a 32-bit x86 Windows DLL
};

// What the bytes at the start of a file are ("a 64-bit x86-64 Linux
// shared object", "a 32-bit Windows DLL"); empty when they are neither an
// ELF nor a PE image.
std::string describe_binary(const std::string& head);

// For a file that starts with these bytes and cannot be a plug-in of the
// platform: what it is and what to use instead. Empty when the file is of
// the platform's kind, or nothing can be told (the loader's own words are
// then the best there is).
std::string wrong_binary_advice(const std::string& head, PluginPlatform platform);

// The same for the file at path (its first 4 KiB); empty when the file
// cannot be read.
std::string wrong_binary_advice_for_file(const std::string& path, PluginPlatform platform);

}  // namespace tevhost

#endif
