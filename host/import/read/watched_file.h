// A part file as a stream for the geometry kernel's text readers, watched
// while they read it. Some readers, given a file cut short, meet its end
// and then go round a loop for ever, reading nothing more: a reader that
// has met the end and has not returned within a few seconds is stopped.
#ifndef TEVIMPORT_WATCHED_FILE_H
#define TEVIMPORT_WATCHED_FILE_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

namespace tevimport {

class WatchedFile : public std::streambuf {
 public:
  // What is done with a reader that stalled: `stalled` is called on the
  // watch's own thread, with the reader still running, and must end the
  // process.
  using Stalled = std::function<void()>;

  // Opens the file; throws a Failure (kUnreadable) when it cannot be read.
  // The watch starts at once and lasts as long as the object.
  WatchedFile(const std::string& path, Stalled stalled,
              std::chrono::milliseconds patience = std::chrono::seconds(3));
  ~WatchedFile() override;
  WatchedFile(const WatchedFile&) = delete;
  WatchedFile& operator=(const WatchedFile&) = delete;

 protected:
  int_type underflow() override;

 private:
  void watch();

  std::FILE* file_;
  std::vector<char> buffer_;
  const Stalled stalled_;
  const std::chrono::milliseconds patience_;
  // When the reader first asked for more than the file holds; 0 before.
  std::atomic<long long> ended_at_ms_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread watcher_;
};

}  // namespace tevimport

#endif
