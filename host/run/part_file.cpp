#include "run/part_file.h"

// Running the converter is POSIX; the Windows host has its own form of
// part_converter and convert_part (part_convert_win32.cpp).
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/text_util.h"

namespace tevhost {

namespace {

constexpr char kConverterName[] = "tevhost-import";
constexpr char kConverterPrefix[] = "tevhost-import: ";
// The child's exit status when the converter cannot be started.
constexpr int kCannotRun = 127;

bool ends_with_json(const std::string& path) {
  if (path.size() < 5) return false;
  std::string end = path.substr(path.size() - 5);
  for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return end == ".json";
}

#ifndef _WIN32
// Passes the converter's lines on as the host's, as they come.
class LineRelay {
 public:
  void add(const char* data, size_t size) {
    pending_.append(data, size);
    for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
      put(pending_.substr(0, end));
      pending_.erase(0, end + 1);
    }
  }
  void finish() {
    if (!pending_.empty()) put(pending_);
    pending_.clear();
  }
  // Whether the converter said anything about the part itself.
  bool spoke() const { return spoke_; }

 private:
  void put(const std::string& line) {
    std::string out = line;
    if (line.rfind(kConverterPrefix, 0) == 0) {
      out = "tevhost: " + line.substr(std::strlen(kConverterPrefix));
      spoke_ = true;
    }
    std::fprintf(stderr, "%s\n", out.c_str());
    std::fflush(stderr);
  }

  std::string pending_;
  bool spoke_ = false;
};

std::string signal_text(int number) {
  const char* name = sigabbrev_np(number);
  return "signal " + std::to_string(number) + (name ? std::string(" (SIG") + name + ")" : "");
}
#endif

}  // namespace

bool is_part_file(const std::string& path) {
  if (ends_with_json(path)) return false;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char head[64];
  const size_t n = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  std::string_view s(head, n);
  if (s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
  while (!s.empty() && (s[0] == ' ' || s[0] == '\t' || s[0] == '\r' || s[0] == '\n')) s.remove_prefix(1);
  return s.empty() || s[0] != '{';
}

#ifndef _WIN32
std::string part_converter() {
  const char* named = std::getenv("TEVHOST_IMPORT");
  if (named != nullptr && *named != '\0') return named;
  // Beside the running program; under an emulator /proc/self/exe is still
  // the program's own file.
  std::vector<char> buffer(4096);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return kConverterName;
  std::string self(buffer.data(), static_cast<size_t>(n));
  const size_t slash = self.rfind('/');
  return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/" + kConverterName;
}

bool convert_part(const std::string& path, std::string* text, std::string* error) {
  const std::string converter = part_converter();
  if (access(converter.c_str(), X_OK) != 0) {
    *error = path + ": cannot convert the part: the part converter " + quoted(converter) +
             " is not there (it is built beside tevhost; TEVHOST_IMPORT may name another)";
    return false;
  }
  // A name that starts with "-" would be taken for an option.
  const std::string part = !path.empty() && path[0] == '-' ? "./" + path : path;
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    *error = path + ": cannot convert the part: " + std::strerror(errno);
    return false;
  }
  if (pipe2(err, O_CLOEXEC) != 0) {
    *error = path + ": cannot convert the part: " + std::strerror(errno);
    close(out[0]), close(out[1]);
    return false;
  }
  std::fflush(nullptr);
  const char* argv[] = {converter.c_str(), part.c_str(), nullptr};
  const pid_t pid = fork();
  if (pid < 0) {
    *error = path + ": cannot convert the part: " + std::strerror(errno);
    for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    return false;
  }
  if (pid == 0) {
    // The converter reads nothing but the part: not the host's terminal.
    const int nothing = open("/dev/null", O_RDONLY);
    if (nothing >= 0) dup2(nothing, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    execv(argv[0], const_cast<char* const*>(argv));
    _exit(kCannotRun);
  }
  close(out[1]);
  close(err[1]);
  LineRelay relay;
  text->clear();
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  char buffer[65536];
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (pollfd& f : fds) {
      if (f.fd < 0 || f.revents == 0) continue;
      const ssize_t n = read(f.fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        close(f.fd);
        f.fd = -1;
        --open;
      } else if (f.fd == out[0]) {
        text->append(buffer, static_cast<size_t>(n));
      } else {
        relay.add(buffer, static_cast<size_t>(n));
      }
    }
  }
  for (pollfd& f : fds)
    if (f.fd >= 0) close(f.fd);
  relay.finish();
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) {
    *error =
        path + ": the part converter " + quoted(converter) + " ended by " + signal_text(WTERMSIG(status));
    return false;
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == 0) {
    if (!text->empty()) return true;
    *error = path + ": the part converter " + quoted(converter) + " wrote no model";
  } else if (relay.spoke()) {
    error->clear();  // it said why, naming the file
  } else if (code == kCannotRun) {
    *error = path + ": cannot run the part converter " + quoted(converter);
  } else {
    *error = path + ": the part converter " + quoted(converter) + " failed with exit status " +
             std::to_string(code);
  }
  return false;
}

#endif

}  // namespace tevhost
