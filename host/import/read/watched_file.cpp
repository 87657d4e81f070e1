/*
 * Serves the kernel's text reader a file through a buffered streambuf while a second thread
 * watches for a read that has met the file's end and not returned. underflow stamps the time of
 * the first end of file, and watch polls that stamp until the destructor sets done_.
 */
#include "read/watched_file.h"

#include <cerrno>
#include <cstring>

#include "common/failure.h"

namespace tevimport {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

long long now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

WatchedFile::WatchedFile(const std::string& path, Stalled stalled, std::chrono::milliseconds patience)
    : file_(std::fopen(path.c_str(), "rb")),
      buffer_(kBufferSize),
      stalled_(std::move(stalled)),
      patience_(patience) {
  // Checked before the thread starts: throwing with a joinable thread member would end in
  // std::terminate.
  if (file_ == nullptr) throw Failure(Status::kUnreadable, std::strerror(errno));
  watcher_ = std::thread([this] { watch(); });
}

WatchedFile::~WatchedFile() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  wake_.notify_all();
  // Joined before fclose, so the watch never outlives the file or the object.
  watcher_.join();
  std::fclose(file_);
}

WatchedFile::int_type WatchedFile::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  const std::size_t n = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  if (n == 0) {
    long long unset = 0;
    // Only the first end is stamped; later reads at the end keep the original time.
    ended_at_ms_.compare_exchange_strong(unset, now_ms());
    return traits_type::eof();
  }
  setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
  return traits_type::to_int_type(*gptr());
}

// Wakes a few times a second until the object goes; once the reader has
// been past the end for longer than the patience, calls `stalled`.
void WatchedFile::watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!wake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return done_; })) {
    const long long ended = ended_at_ms_.load();
    // Example: an end met at 1000 ms with 3000 ms of patience fires at the first 200 ms wake after
    // 4000 ms.
    if (ended != 0 && now_ms() - ended > patience_.count()) {
      // Unlocked so that the destructor is not blocked on mutex_ while stalled_ runs.
      lock.unlock();
      stalled_();
      return;
    }
  }
}

}  // namespace tevimport
