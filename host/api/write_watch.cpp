// The watch on writes outside the working directory: the host's stand-ins
// for the C library's file-opening functions, each named for the C
// library's function through an assembler name (so that no header's
// declaration of it is redefined), noting and passing the call on to the
// next definition (the C library's, or a sanitizer's in front of it).
#include "api/write_watch.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace tevhost {

namespace {

// Where the notes go while the watch is on (nullptr: off), and the
// directory it keeps to. Globals: the stand-ins are reached by the C
// library's callers, not through the host.
Output* g_out = nullptr;
std::string g_directory;

// The path with "." and ".." taken out and no doubled "/": an absolute
// path in, an absolute path out.
std::string normal_path(const std::string& path) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(at, end - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

// The directory that holds the path, with its symbolic links resolved
// where it exists, followed by the file's name.
std::string real_path(const std::string& absolute) {
  const size_t slash = absolute.find_last_of('/');
  const std::string parent = slash == 0 ? "/" : absolute.substr(0, slash);
  char resolved[PATH_MAX];
  if (realpath(parent.c_str(), resolved) == nullptr) return absolute;
  std::string out = resolved;
  if (out != "/") out += "/";
  return out + absolute.substr(slash + 1);
}

// Notes the open when it writes outside the directory.
void check(const char* function, const char* path, bool writes, int dirfd = AT_FDCWD) {
  if (g_out == nullptr || !writes || path == nullptr) return;
  std::string base = g_directory;
  if (path[0] != '/' && dirfd != AT_FDCWD) {
    char link[PATH_MAX];
    const std::string fd_path = "/proc/self/fd/" + std::to_string(dirfd);
    ssize_t n = readlink(fd_path.c_str(), link, sizeof link - 1);
    if (n <= 0) return;
    base.assign(link, static_cast<size_t>(n));
  }
  std::string absolute = path[0] == '/' ? normal_path(path) : normal_path(base + "/" + path);
  if (!outside_directory(real_path(absolute), g_directory)) return;
  g_out->note(std::string("the plug-in opens \"") + path + "\" for writing, outside its working directory (" +
              function + "); a session test fails on it");
}

bool mode_writes(const char* mode) {
  if (mode == nullptr) return false;
  for (const char* c = mode; *c; ++c)
    if (*c == 'w' || *c == 'a' || *c == '+') return true;
  return false;
}

bool flags_write(int flags) {
  return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC | O_APPEND)) != 0;
}

// The next definition of the function after the host's own (each stand-in
// keeps what it found).
template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The mode argument of an open that creates a file; 0 when there is none.
#define TEVHOST_OPEN_MODE(flags, last)                              \
  int mode = 0;                                                     \
  if (((flags)&O_CREAT) != 0 || ((flags)&O_TMPFILE) == O_TMPFILE) { \
    va_list list;                                                   \
    va_start(list, last);                                           \
    mode = va_arg(list, int);                                       \
    va_end(list);                                                   \
  }

}  // namespace

void watch_writes(Output* out) {
  g_out = nullptr;
  if (out == nullptr) return;
  char directory[PATH_MAX];
  if (getcwd(directory, sizeof directory) == nullptr) return;
  char resolved[PATH_MAX];
  g_directory = realpath(directory, resolved) ? resolved : directory;
  g_out = out;
}

bool outside_directory(const std::string& path, const std::string& directory) {
  if (path.empty()) return false;
  const std::string absolute = normal_path(path[0] == '/' ? path : directory + "/" + path);
  const std::string inside = normal_path(directory);
  if (absolute.rfind("/dev/", 0) == 0) return false;
  if (absolute == inside) return false;
  return absolute.rfind(inside == "/" ? "/" : inside + "/", 0) != 0;
}

}  // namespace tevhost

using tevhost::check;
using tevhost::flags_write;
using tevhost::mode_writes;
using tevhost::next;

// The stand-ins. Their names are the C library's; tevhost's link exports
// them (host/CMakeLists.txt), so that the plug-in's calls come here.
extern "C" {

FILE* tevhost_fopen(const char* path, const char* mode) __asm__("fopen");
FILE* tevhost_fopen(const char* path, const char* mode) {
  check("fopen", path, mode_writes(mode));
  static const auto real = next<FILE* (*)(const char*, const char*)>("fopen");
  return real(path, mode);
}

FILE* tevhost_fopen64(const char* path, const char* mode) __asm__("fopen64");
FILE* tevhost_fopen64(const char* path, const char* mode) {
  check("fopen64", path, mode_writes(mode));
  static const auto real = next<FILE* (*)(const char*, const char*)>("fopen64");
  return real(path, mode);
}

FILE* tevhost_freopen(const char* path, const char* mode, FILE* stream) __asm__("freopen");
FILE* tevhost_freopen(const char* path, const char* mode, FILE* stream) {
  check("freopen", path, mode_writes(mode));
  static const auto real = next<FILE* (*)(const char*, const char*, FILE*)>("freopen");
  return real(path, mode, stream);
}

FILE* tevhost_freopen64(const char* path, const char* mode, FILE* stream) __asm__("freopen64");
FILE* tevhost_freopen64(const char* path, const char* mode, FILE* stream) {
  check("freopen64", path, mode_writes(mode));
  static const auto real = next<FILE* (*)(const char*, const char*, FILE*)>("freopen64");
  return real(path, mode, stream);
}

int tevhost_open(const char* path, int flags, ...) __asm__("open");
int tevhost_open(const char* path, int flags, ...) {
  TEVHOST_OPEN_MODE(flags, flags)
  check("open", path, flags_write(flags));
  static const auto real = next<int (*)(const char*, int, ...)>("open");
  return real(path, flags, mode);
}

int tevhost_open64(const char* path, int flags, ...) __asm__("open64");
int tevhost_open64(const char* path, int flags, ...) {
  TEVHOST_OPEN_MODE(flags, flags)
  check("open64", path, flags_write(flags));
  static const auto real = next<int (*)(const char*, int, ...)>("open64");
  return real(path, flags, mode);
}

int tevhost_openat(int dirfd, const char* path, int flags, ...) __asm__("openat");
int tevhost_openat(int dirfd, const char* path, int flags, ...) {
  TEVHOST_OPEN_MODE(flags, flags)
  check("openat", path, flags_write(flags), dirfd);
  static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
  return real(dirfd, path, flags, mode);
}

int tevhost_openat64(int dirfd, const char* path, int flags, ...) __asm__("openat64");
int tevhost_openat64(int dirfd, const char* path, int flags, ...) {
  TEVHOST_OPEN_MODE(flags, flags)
  check("openat64", path, flags_write(flags), dirfd);
  static const auto real = next<int (*)(int, const char*, int, ...)>("openat64");
  return real(dirfd, path, flags, mode);
}

int tevhost_creat(const char* path, int mode) __asm__("creat");
int tevhost_creat(const char* path, int mode) {
  check("creat", path, true);
  static const auto real = next<int (*)(const char*, int)>("creat");
  return real(path, mode);
}

int tevhost_creat64(const char* path, int mode) __asm__("creat64");
int tevhost_creat64(const char* path, int mode) {
  check("creat64", path, true);
  static const auto real = next<int (*)(const char*, int)>("creat64");
  return real(path, mode);
}

}  // extern "C"
