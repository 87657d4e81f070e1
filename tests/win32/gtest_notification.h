// GoogleTest's Notification for mingw's win32 thread model, which has no
// std::mutex or std::condition_variable: a manual-reset event. Put in front
// of every source that includes GoogleTest, with GTEST_HAS_NOTIFICATION_.
#ifndef TEV_TESTS_WIN32_GTEST_NOTIFICATION_H
#define TEV_TESTS_WIN32_GTEST_NOTIFICATION_H

#ifdef __cplusplus
#include <windows.h>

namespace testing {
namespace internal {

class Notification {
 public:
  Notification() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;
  ~Notification() { CloseHandle(event_); }
  void Notify() { SetEvent(event_); }
  void WaitForNotification() { WaitForSingleObject(event_, INFINITE); }

 private:
  HANDLE event_;
};

}  // namespace internal
}  // namespace testing
#endif

#endif
