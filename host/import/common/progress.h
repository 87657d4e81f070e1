// Progress on standard error for conversions that take longer than a
// second: a line a second naming the stage and how far the whole
// conversion is, nothing at all for a quick one. The geometry kernel's
// algorithms advance it through progress ranges; stages it cannot measure
// (parsing a file) still show their stage and the time.
#ifndef TEVIMPORT_PROGRESS_H
#define TEVIMPORT_PROGRESS_H

#include <Message_ProgressIndicator.hxx>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tevimport {

class Progress : public Message_ProgressIndicator {
 public:
  // prefix starts every line, e.g. "tevhost-import: part.step: ".
  // A quiet indicator prints nothing.
  Progress(std::string prefix, bool quiet);
  ~Progress() override;

  // The stage the conversion is in, e.g. "meshing"; a string literal.
  void stage(const char* name);
  // Stops the lines; true when any were printed.
  bool finish();
  double seconds() const;

 protected:
  void Show(const Message_ProgressScope& scope, const Standard_Boolean force) override;

 private:
  void tick();

  const std::string prefix_;
  const bool quiet_;
  const std::chrono::steady_clock::time_point start_;
  std::atomic<const char*> stage_{"starting"};
  std::atomic<double> position_{0};
  bool printed_ = false;  // by the ticker thread until it is joined
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread ticker_;
};

}  // namespace tevimport

#endif
