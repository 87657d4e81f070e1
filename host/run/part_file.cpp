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

#include <algorithm>
#include <cerrno>
#include <chrono>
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
// Seconds the converter may take unless TEVHOST_IMPORT_TIMEOUT says.
constexpr double kTimeLimit = 600;

bool ends_with_json(const std::string& path) {
  if (path.size() < 5) return false;
  std::string end = path.substr(path.size() - 5);
  for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return end == ".json";
}

#ifndef _WIN32
// Passes the converter's lines on as the host's, as they come. A line
// about the file `from` (a temporary copy of the part), when there is
// one, is about `to`.
class LineRelay {
 public:
  LineRelay(std::string from, std::string to) : from_(std::move(from)), to_(std::move(to)) {}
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
      std::string rest = line.substr(std::strlen(kConverterPrefix));
      if (!from_.empty() && rest.rfind(from_ + ": ", 0) == 0) rest = to_ + rest.substr(from_.size());
      out = "tevhost: " + rest;
      spoke_ = true;
    }
    std::fprintf(stderr, "%s\n", out.c_str());
    std::fflush(stderr);
  }

  const std::string from_, to_;
  std::string pending_;
  bool spoke_ = false;
};

// How long the converter may take: TEVHOST_IMPORT_TIMEOUT seconds, else
// kTimeLimit. False with *error for a value that is no number of seconds.
bool time_limit(double* seconds, std::string* error) {
  *seconds = kTimeLimit;
  const char* text = std::getenv("TEVHOST_IMPORT_TIMEOUT");
  if (text == nullptr || *text == '\0') return true;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (*end != '\0' || !(value > 0) || value > 1e6) {
    *error = std::string("TEVHOST_IMPORT_TIMEOUT must be a number of seconds above 0, not ") + quoted(text);
    return false;
  }
  *seconds = value;
  return true;
}

// Milliseconds from now until the deadline, at least 0.
int remaining_ms(std::chrono::steady_clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, 60 * 60 * 1000));
}

std::string signal_text(int number) {
  const char* name = sigabbrev_np(number);
  return "signal " + std::to_string(number) + (name ? std::string(" (SIG") + name + ")" : "");
}
#endif

}  // namespace

bool is_model_text(const std::string& name, std::string_view head) {
  if (ends_with_json(name)) return true;
  if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
  while (!head.empty() && (head[0] == ' ' || head[0] == '\t' || head[0] == '\r' || head[0] == '\n'))
    head.remove_prefix(1);
  return !head.empty() && head[0] == '{';
}

bool is_part_file(const std::string& path) {
  if (ends_with_json(path)) return false;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char head[64];
  const size_t n = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  return !is_model_text(path, std::string_view(head, n));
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

namespace {

// Runs the converter on the file `path`; its messages, and ours, name the
// part `name`. See convert_part.
bool run_converter(const std::string& path, const std::string& name, std::string* text, std::string* error) {
  const std::string converter = part_converter();
  if (access(converter.c_str(), X_OK) != 0) {
    *error = name + ": cannot convert the part: the part converter " + quoted(converter) +
             " is not there (it is built beside tevhost; TEVHOST_IMPORT may name another)";
    return false;
  }
  double seconds = 0;
  if (!time_limit(&seconds, error)) {
    *error = name + ": cannot convert the part: " + *error;
    return false;
  }
  // A name that starts with "-" would be taken for an option.
  const std::string part = !path.empty() && path[0] == '-' ? "./" + path : path;
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    *error = name + ": cannot convert the part: " + std::strerror(errno);
    return false;
  }
  if (pipe2(err, O_CLOEXEC) != 0) {
    *error = name + ": cannot convert the part: " + std::strerror(errno);
    close(out[0]), close(out[1]);
    return false;
  }
  std::fflush(nullptr);
  const char* argv[] = {converter.c_str(), part.c_str(), nullptr};
  const pid_t pid = fork();
  if (pid < 0) {
    *error = name + ": cannot convert the part: " + std::strerror(errno);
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
  // The converter names its copy of a part read from a pipe; the host
  // names the part as given.
  LineRelay relay(path == name ? "" : part, name);
  text->clear();
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  bool late = false;
  const auto deadline =
      std::chrono::steady_clock::now() +
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(seconds));
  std::vector<char> buffer(65536);
  while (open > 0) {
    const int ready = poll(fds, 2, remaining_ms(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (ready == 0) {
      late = true;
      kill(pid, SIGKILL);
      break;
    }
    for (pollfd& f : fds) {
      if (f.fd < 0 || f.revents == 0) continue;
      const ssize_t n = read(f.fd, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        close(f.fd);
        f.fd = -1;
        --open;
      } else if (f.fd == out[0]) {
        text->append(buffer.data(), static_cast<size_t>(n));
      } else {
        relay.add(buffer.data(), static_cast<size_t>(n));
      }
    }
  }
  for (pollfd& f : fds)
    if (f.fd >= 0) close(f.fd);
  relay.finish();
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (late) {
    *error = name + ": the part converter " + quoted(converter) + " did not finish within " + num(seconds) +
             " s and was stopped (TEVHOST_IMPORT_TIMEOUT sets the limit)";
    return false;
  }
  if (WIFSIGNALED(status)) {
    *error =
        name + ": the part converter " + quoted(converter) + " ended by " + signal_text(WTERMSIG(status));
    return false;
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == 0) {
    if (!text->empty()) return true;
    *error = name + ": the part converter " + quoted(converter) + " wrote no model";
  } else if (relay.spoke()) {
    error->clear();  // it said why, naming the file
  } else if (code == kCannotRun) {
    *error = name + ": cannot run the part converter " + quoted(converter);
  } else {
    *error = name + ": the part converter " + quoted(converter) + " failed with exit status " +
             std::to_string(code);
  }
  return false;
}

// The last part of a path: "plate.step" of "parts/plate.step".
std::string base_name(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return base.empty() || base == "." || base == ".." ? "part" : base;
}

// A copy of the part's bytes in a new temporary directory, under the
// part's own last name, which the converter names the model after.
// Removed with its directory when the object goes.
class TemporaryCopy {
 public:
  TemporaryCopy(const std::string& bytes, const std::string& name) {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tevhost-part-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) {
      why_ = std::strerror(errno);
      return;
    }
    dir_ = dir;
    path_ = dir + "/" + base_name(name);
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
      const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    if (fd < 0 || done < bytes.size()) why_ = std::strerror(errno);
    if (fd >= 0 && close(fd) != 0 && why_.empty()) why_ = std::strerror(errno);
  }
  ~TemporaryCopy() {
    if (!path_.empty()) unlink(path_.c_str());
    if (!dir_.empty()) rmdir(dir_.c_str());
  }
  TemporaryCopy(const TemporaryCopy&) = delete;
  TemporaryCopy& operator=(const TemporaryCopy&) = delete;

  // Empty when the copy is whole.
  const std::string& why() const { return why_; }
  const std::string& path() const { return path_; }

 private:
  std::string dir_, path_, why_;
};

}  // namespace

bool convert_part(const std::string& path, std::string* text, std::string* error) {
  return run_converter(path, path, text, error);
}

bool convert_part_bytes(const std::string& bytes, const std::string& name, std::string* text,
                        std::string* error) {
  const TemporaryCopy copy(bytes, name);
  if (!copy.why().empty()) {
    *error = name + ": cannot convert the part: cannot keep a copy of it for the converter: " + copy.why();
    return false;
  }
  return run_converter(copy.path(), name, text, error);
}
#endif

}  // namespace tevhost
