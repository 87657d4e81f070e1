#include "run/model_option.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "base/text_file.h"
#include "base/text_util.h"
#include "model/model_json.h"
#include "run/part_file.h"
#include "run/progress_line.h"

namespace tevhost {

namespace {

// A file that gives its bytes once: a FIFO, a pipe (/dev/fd/N), a device.
// A file that is not there or a directory is left to the readers, which
// say what is wrong with it.
bool is_stream(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// All the bytes of the stream. False with *why.
bool read_stream(const std::string& path, std::string* bytes, std::string* why) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *why = std::strerror(errno);
      close(fd);
      return false;
    }
    if (n == 0) break;
    bytes->append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

bool load(const std::string& file, Model* model, std::string* error, const LoadProgress& progress) {
  std::string text, why;
  if (!is_stream(file)) {
    if (is_part_file(file)) {
      if (!convert_part(file, &text, error)) return false;
      return load_model_text(text, file + " (as converted)", model, error, progress);
    }
    if (!read_text_file(file, &text, &why)) {
      // why names the file first: "m.json: a loop of symbolic links".
      *error = "cannot open the model file " + quoted(file) + why.substr(std::min(why.size(), file.size()));
      return false;
    }
    return load_model_text(text, file, model, error, progress);
  }
  if (!read_stream(file, &text, &why)) {
    *error = "cannot open the model file " + quoted(file) + ": " + why;
    return false;
  }
  if (is_model_text(file, text)) return load_model_text(text, file, model, error, progress);
  std::string converted;
  if (!convert_part_bytes(text, file, &converted, error)) return false;
  text = std::string();  // the part's bytes, no longer needed
  if (!load_model_text(converted, file + " (as converted)", model, error, progress)) return false;
  model->source = file;  // not the converter's copy of it
  return true;
}

}  // namespace

bool read_model_option(const Options& options, Model* model) {
  const std::string& file = options.model_file;
  if (file.empty()) return true;
  ProgressLine progress(file);
  std::string error;
  bool loaded = false;
  try {
    loaded = load(file, model, &error, std::ref(progress));
  } catch (const std::bad_alloc&) {
    error = file + ": the model is too large for the host's memory";
  }
  if (loaded) return true;
  if (!error.empty()) std::fprintf(stderr, "tevhost: %s\n", error.c_str());
  return false;
}

}  // namespace tevhost
