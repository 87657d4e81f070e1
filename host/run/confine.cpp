// Landlock: a ruleset that handles every right of making and changing files,
// one rule per directory that grants them all beneath it, then the ruleset
// applied to the process (no new privileges first, as Landlock requires of
// a process without them).
#include "run/confine.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tevhost {

namespace {

#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
#endif

// The rights of making and changing files, by the first Landlock ABI
// that knows them.
uint64_t write_rights(long abi) {
  uint64_t rights = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                    LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
                    LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG | LANDLOCK_ACCESS_FS_MAKE_SOCK |
                    LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
                    LANDLOCK_ACCESS_FS_MAKE_SYM;
  if (abi >= 2) rights |= LANDLOCK_ACCESS_FS_REFER;
  if (abi >= 3) rights |= LANDLOCK_ACCESS_FS_TRUNCATE;
  return rights;
}

std::string system_error(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Grants the rights beneath the directory. False with the reason.
bool allow_beneath(int ruleset, const std::string& directory, uint64_t rights, std::string* why) {
  const int fd = open(directory.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) {
    *why = system_error(("cannot open " + directory).c_str());
    return false;
  }
  landlock_path_beneath_attr rule{};
  rule.allowed_access = rights;
  rule.parent_fd = fd;
  const long added = syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
  if (added != 0) *why = system_error(("cannot allow writes beneath " + directory).c_str());
  close(fd);
  return added == 0;
}

// The directory that holds the file, as an absolute path.
std::string directory_of(const std::string& file) {
  char resolved[PATH_MAX];
  const size_t slash = file.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
  return realpath(directory.c_str(), resolved) ? resolved : directory;
}

}  // namespace

bool confine_writes(const std::vector<std::string>& directories, std::string* why) {
#ifdef SYS_landlock_create_ruleset
  const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  if (abi < 1) {
    *why = errno == ENOSYS       ? "the kernel (or the emulator running the host) has no Landlock"
           : errno == EOPNOTSUPP ? "Landlock is turned off in this kernel"
                                 : system_error("Landlock");
    return false;
  }
  const uint64_t rights = write_rights(abi);
  landlock_ruleset_attr attributes{};
  attributes.handled_access_fs = rights;
  const int ruleset =
      static_cast<int>(syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0));
  if (ruleset < 0) {
    *why = system_error("cannot make a Landlock ruleset");
    return false;
  }
  bool made = allow_beneath(ruleset, "/dev", rights, why);
  for (const std::string& directory : directories)
    made = made && allow_beneath(ruleset, directory, rights, why);
  if (made && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
    *why = system_error("cannot give up new privileges");
    made = false;
  }
  if (made && syscall(SYS_landlock_restrict_self, ruleset, 0) != 0) {
    *why = system_error("cannot confine the process");
    made = false;
  }
  close(ruleset);
  return made;
#else
  (void)directories;
  *why = "this build has no Landlock";
  return false;
#endif
}

void confine_run(const Options& options) {
  char working[PATH_MAX];
  std::vector<std::string> directories = {getcwd(working, sizeof working) ? working : "."};
  for (const std::string* output : {&options.svg_file, &options.html_file, &options.record_file})
    if (!output->empty()) directories.push_back(directory_of(*output));
  std::string why;
  if (!confine_writes(directories, &why))
    std::fprintf(stderr,
                 "tevhost: --confine: writes outside the working directory are noted, not stopped: %s\n",
                 why.c_str());
}

}  // namespace tevhost
