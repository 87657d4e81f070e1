/*
 * Loads a Linux plug-in shared object with dlopen, finds its two exports, and turns addresses into
 * names for reports. load checks the file with stat and by its header bytes first, then reads the
 * file's own function symbols into a table sorted by start offset, and only then opens it.
 * describe and function_at use dladdr to turn an address into an offset from the module's load
 * address and look that offset up in the table. unload, which load and the destructor both call,
 * closes the handle and empties the exports and the table.
 */
#include "run/plugin.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/module_file.h"
#include "base/paths.h"
#include "base/text_file.h"
#include "run/plugin_binary.h"

namespace tevhost {

namespace {

// A function's name as a report shows it: demangled, without the
// anonymous namespace and the parameters ("null_write_action").
std::string function_name(const char* symbol) {
  // __cxa_demangle returns a malloc'd buffer, or null with a nonzero status for a name that is not
  // mangled (a C export), which is then kept as it stands; std::free accepts the null.
  int status = 0;
  char* text = abi::__cxa_demangle(symbol, nullptr, nullptr, &status);
  std::string name = status == 0 && text != nullptr ? text : symbol;
  std::free(text);
  const std::string anonymous = "(anonymous namespace)::";
  // Each search restarts from the beginning because the erase shifts the rest of the string.
  for (size_t at = name.find(anonymous); at != std::string::npos; at = name.find(anonymous))
    name.erase(at, anonymous.size());
  // Cuts at the first '(' to drop the parameters: "(anonymous namespace)::null_write_action(int*)"
  // becomes "null_write_action". A '(' at position 0 leaves the whole name, so the result is never
  // empty.
  const size_t parameters = name.find('(');
  return parameters == std::string::npos || parameters == 0 ? name : name.substr(0, parameters);
}

}  // namespace

Plugin::~Plugin() { unload(); }

void Plugin::read_symbols(const std::string& path) {
  // Cleared first so that every early return leaves an empty table, and function_at_offset then
  // answers empty.
  functions_.clear();
  std::string file, why;
  if (!read_text_file(path, &file, &why)) return;
  ElfW(Ehdr) header{};
  if (file.size() < sizeof header) return;
  std::memcpy(&header, file.data(), sizeof header);
  // Needs the ELF magic, section headers of exactly this build's ElfW size, and the whole section
  // header table inside the file.
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_shentsize != sizeof(ElfW(Shdr)) ||
      header.e_shoff + static_cast<size_t>(header.e_shnum) * sizeof(ElfW(Shdr)) > file.size())
    return;
  std::vector<ElfW(Shdr)> sections(header.e_shnum);
  std::memcpy(sections.data(), file.data() + header.e_shoff, sections.size() * sizeof(ElfW(Shdr)));
  // The full symbol table where there is one, else the exports.
  const ElfW(Shdr)* table = nullptr;
  // A SHT_SYMTAB replaces any table chosen earlier; a SHT_DYNSYM is taken only while nothing is
  // chosen yet.
  for (const auto& section : sections)
    if (section.sh_type == SHT_SYMTAB || (section.sh_type == SHT_DYNSYM && table == nullptr)) table = &section;
  // sh_link is the index of the table's string section; both sections must lie inside the file
  // before any symbol is read.
  if (table == nullptr || table->sh_link >= sections.size()) return;
  const ElfW(Shdr)& names = sections[table->sh_link];
  if (table->sh_offset + table->sh_size > file.size() || names.sh_offset + names.sh_size > file.size()) return;
  for (size_t at = 0; at + sizeof(ElfW(Sym)) <= table->sh_size; at += sizeof(ElfW(Sym))) {
    ElfW(Sym) symbol{};
    std::memcpy(&symbol, file.data() + table->sh_offset + at, sizeof symbol);
    // Keeps only defined functions with a nonzero size whose name offset falls inside the string
    // section.
    if (ELF32_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_shndx == SHN_UNDEF || symbol.st_size == 0 ||
        symbol.st_name >= names.sh_size)
      continue;
    const char* name = file.data() + names.sh_offset + symbol.st_name;
    // The name must end inside the string section, or the std::string below would read past it.
    if (std::memchr(name, '\0', names.sh_size - symbol.st_name) == nullptr) continue;
    functions_.push_back({symbol.st_value, symbol.st_size, name, {}});
  }
  // Sorting by start is what lets function_at_offset use upper_bound. st_value in a shared object
  // is an offset from its load address, matching dli_fbase below.
  std::sort(functions_.begin(), functions_.end(),
            [](const Function& x, const Function& y) { return x.start < y.start; });
}

bool Plugin::contains(std::uintptr_t address) const { return in_module_file(address, name_.c_str()); }

std::string Plugin::function_at(std::uintptr_t address) const {
  Dl_info info{};
  // dladdr gives the base of the module holding the address; the table is searched by the offset
  // from that base.
  if (!contains(address) || dladdr(reinterpret_cast<void*>(address), &info) == 0) return {};
  return function_at_offset(address - reinterpret_cast<std::uintptr_t>(info.dli_fbase));
}

std::string Plugin::function_at_offset(std::uintptr_t offset) const {
  // upper_bound finds the first function that starts after the offset, so the one before it is the
  // last one that starts at or below it. With functions at 0x1000 (size 0x40) and 0x1100, offset
  // 0x1020 names the first; 0x1050 is in neither.
  auto after = std::upper_bound(functions_.begin(), functions_.end(), offset,
                                [](std::uintptr_t a, const Function& f) { return a < f.start; });
  if (after == functions_.begin()) return {};
  const Function& f = *std::prev(after);
  if (offset >= f.start + f.size) return {};
  // Demangled on first use and kept in the mutable field.
  if (f.name.empty()) f.name = function_name(f.symbol.c_str());
  return f.name;
}

bool Plugin::load(const std::string& path, std::string* error) {
  // Drops any earlier handle and table, so a second load starts from nothing.
  unload();
  name_ = file_name(path);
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
  // Before it is opened: its constructors may fault, and the report names
  // their functions.
  read_symbols(open_path);
  // The plug-in keeps its process-wide state (caches, conversion handles)
  // until the process ends; unloading it must not turn that state into
  // unreachable memory, so its image stays mapped after dlclose.
  handle_ = dlopen(open_path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle_ == nullptr) {
    // dlerror can return null, which is reported as an unknown reason.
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
    // Closes the half-loaded plug-in and empties its table, so nothing of it is kept.
    unload();
    return false;
  }
  return true;
}

void Plugin::unload() {
  // With RTLD_NODELETE the image stays mapped after this call. name_ is not reset.
  if (handle_ != nullptr) dlclose(handle_);
  handle_ = nullptr;
  initialize_ = nullptr;
  terminate_ = nullptr;
  functions_.clear();
}

std::string Plugin::describe(const void* address) const {
  if (address == nullptr) return "null";
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  Dl_info info{};
  char buf[64];
  // Only an address inside a loaded module has a file name; anything else falls through to the
  // absolute form.
  if (dladdr(address, &info) != 0 && info.dli_fname != nullptr && info.dli_fname[0] != '\0') {
    const bool own = contains(at);
    // A symbol name is given only for the exact start of a symbol of the plug-in; other modules
    // always get the offset form.
    if (own && info.dli_sname != nullptr && info.dli_saddr == address) return info.dli_sname;
    const std::uintptr_t offset = at - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    std::snprintf(buf, sizeof buf, "+0x%lx", static_cast<unsigned long>(offset));
    // The table describes only the plug-in, so only its own addresses are looked up:
    // "crash_plugin.so+0x1234 (null_write)".
    const std::string function = own ? function_at_offset(offset) : std::string();
    return std::string(file_name(info.dli_fname)) + buf + (function.empty() ? "" : " (" + function + ")");
  }
  // Outside every module the address itself is printed, e.g. "0x7ffd1000".
  std::snprintf(buf, sizeof buf, "0x%lx", static_cast<unsigned long>(at));
  return buf;
}

}  // namespace tevhost
