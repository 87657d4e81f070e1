#include "common/progress.h"

#include <cstdio>

namespace tevimport {

namespace {
constexpr auto kInterval = std::chrono::seconds(1);
constexpr double kQuietFor = 5;  // seconds
}  // namespace

Progress::Progress(std::string prefix, bool quiet)
    : prefix_(std::move(prefix)), quiet_(quiet), start_(std::chrono::steady_clock::now()) {
  if (!quiet_) ticker_ = std::thread([this] { tick(); });
}

Progress::~Progress() { finish(); }

void Progress::stage(const char* name) { stage_.store(name); }

double Progress::seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

// Called by the kernel under its own lock; only notes the position.
void Progress::Show(const Message_ProgressScope&, const Standard_Boolean) {
  position_.store(GetPosition(), std::memory_order_relaxed);
}

// A line a second while the conversion moves on, one every few seconds
// while a stage that cannot be measured goes on.
void Progress::tick() {
  const char* last_stage = nullptr;
  int last_percent = -1;
  double last_time = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  while (!wake_.wait_for(lock, kInterval, [this] { return stop_; })) {
    const char* stage = stage_.load();
    const int percent = static_cast<int>(100 * position_.load(std::memory_order_relaxed));
    const double now = seconds();
    if (stage == last_stage && percent == last_percent && now - last_time < kQuietFor) continue;
    std::fprintf(stderr, "%s%s (%d%%, %.0f s)\n", prefix_.c_str(), stage, percent, now);
    std::fflush(stderr);
    printed_ = true;
    last_stage = stage, last_percent = percent, last_time = now;
  }
}

bool Progress::finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (ticker_.joinable()) ticker_.join();
  return printed_;
}

}  // namespace tevimport
