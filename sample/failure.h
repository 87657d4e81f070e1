// How the sample fails on its own side. Every function the host calls
// (the application's start and end, the command and its access function,
// the button actions, visit filters and actions) runs its body under
// sample_guard: running out of memory, or a file of the sample that cannot
// be opened, written or closed, is shown to the user as a message of the
// message file and the call returns -1. No exception ever leaves the
// plug-in for the host.
#ifndef TEV_SAMPLE_FAILURE_H
#define TEV_SAMPLE_FAILURE_H

#include <new>

// A file of the sample that could not be opened, written or closed. Thrown
// inside a guarded body; the guard shows it.
struct FileFailure {
  const char* path;
};

// Shows the message of the key, with the file name when it takes one.
// Never throws: a message that cannot be shown is left out.
void sample_show_failure(const char* key, const char* path) noexcept;

// Runs body and returns its result. When body throws, the failure is
// shown, *failed is set (when given) and the result is -1.
template <class Body>
int sample_guard(Body&& body, bool* failed = nullptr) noexcept {
  const char* key = "Failed";
  const char* path = nullptr;
  try {
    return body();
  } catch (const FileFailure& f) {
    key = "CantWrite";
    path = f.path;
  } catch (const std::bad_alloc&) {
    key = "NoMemory";
  } catch (...) {
  }
  if (failed != nullptr) *failed = true;
  sample_show_failure(key, path);
  return -1;
}

#endif
