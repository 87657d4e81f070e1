#include "common/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/failure.h"

namespace tevimport {

namespace {

// Links followed before the name counts as a loop.
constexpr int kMaxLinks = 40;

[[noreturn]] void cannot_write(const std::string& out, const std::string& why) {
  throw Failure(Status::kUnwritable, out + ": " + why);
}

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file the name leads to through its symbolic links: the last link's
// target, there or not.
std::string followed(const std::string& out) {
  std::string path = out;
  for (int links = 0; links < kMaxLinks; ++links) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4095) + 1);
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0) cannot_write(out, std::strerror(errno));
    const std::string to(target.data(), static_cast<std::size_t>(n));
    path = to[0] == '/' ? to : directory_of(path) + "/" + to;
  }
  cannot_write(out, "a loop of symbolic links");
}

// Runs `write` on the stream and closes it; false with errno set when
// either failed.
bool write_and_close(std::FILE* f, const std::function<long long(std::FILE*)>& write, long long* bytes) {
  *bytes = write(f);
  const int saved = errno;
  const bool closed = std::fclose(f) == 0;
  if (*bytes < 0) errno = saved;
  return *bytes >= 0 && closed;
}

// The permissions a file made now gets: those of the file replaced, or
// what the umask leaves of rw-rw-rw-.
mode_t mode_for(const struct stat* replaced) {
  if (replaced != nullptr) return replaced->st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

long long write_output_file(const std::string& out, const std::function<long long(std::FILE*)>& write) {
  const std::string target = followed(out);
  struct stat st;
  const bool exists = stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) cannot_write(out, "is a directory");
  long long bytes = 0;
  if (exists && !S_ISREG(st.st_mode)) {
    std::FILE* f = std::fopen(target.c_str(), "wb");
    if (f == nullptr || !write_and_close(f, write, &bytes)) cannot_write(out, std::strerror(errno));
    return bytes;
  }
  const std::size_t slash = target.find_last_of('/');
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp = directory_of(target) + "/." + base + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) cannot_write(out, std::strerror(errno));
  std::FILE* f = fchmod(fd, mode_for(exists ? &st : nullptr)) == 0 ? fdopen(fd, "wb") : nullptr;
  if (f == nullptr || !write_and_close(f, write, &bytes) || std::rename(temp.c_str(), target.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    if (f == nullptr) close(fd);
    std::remove(temp.c_str());
    cannot_write(out, why);
  }
  return bytes;
}

}  // namespace tevimport
