// Standard output moved to a file while a run lasts, and copied back.
#include "run/capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tevhost {

namespace {

// The real standard output while a capture lasts, and the file in its
// place; -1 outside a capture. Globals: the exit hook reaches them.
int g_real_stdout = -1;
int g_file = -1;

// Writes all of it with the system call alone (what a signal handler may
// call); gives up on an error.
void write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// Puts the real standard output back and copies the file to it.
std::string finish() {
  std::string text;
  if (g_file < 0) return text;
  std::fflush(stdout);
  char buffer[8192];
  if (lseek(g_file, 0, SEEK_SET) == 0) {
    ssize_t n;
    while ((n = read(g_file, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  }
  dup2(g_real_stdout, STDOUT_FILENO);
  close(g_real_stdout);
  close(g_file);
  g_real_stdout = g_file = -1;
  // Through the stream, so that a failed write stays known to the end
  // of the run's check of standard output.
  std::fwrite(text.data(), 1, text.size(), stdout);
  return text;
}

}  // namespace

void capture_copy_out() {
  const int file = g_file, real = g_real_stdout;
  if (file < 0) return;
  g_file = g_real_stdout = -1;
  char buffer[4096];
  off_t at = 0;
  ssize_t n;
  while ((n = pread(file, buffer, sizeof buffer, at)) > 0) {
    write_all(real, buffer, static_cast<size_t>(n));
    at += n;
  }
  dup2(real, STDOUT_FILENO);
  close(real);
  close(file);
}

namespace {

// The plug-in may end the process (its library's fatal stop): what it
// printed up to then still reaches the real standard output.
void on_exit() { finish(); }

}  // namespace

bool begin_capture(std::string* error) {
  std::fflush(stdout);
  std::FILE* file = std::tmpfile();
  int real = file ? dup(STDOUT_FILENO) : -1;
  if (file == nullptr || real < 0 || dup2(fileno(file), STDOUT_FILENO) < 0) {
    *error = std::string("cannot keep the transcript: ") + std::strerror(errno);
    if (real >= 0) close(real);
    if (file) std::fclose(file);
    return false;
  }
  // Its own descriptor: the FILE is closed, the file stays open.
  g_file = dup(fileno(file));
  std::fclose(file);
  g_real_stdout = real;
  static bool hooked = false;
  if (!hooked) std::atexit(on_exit);
  hooked = true;
  return true;
}

std::string end_capture() { return finish(); }

}  // namespace tevhost
