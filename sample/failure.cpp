// Showing a failure of the sample's own.
#include "sample/failure.h"

#include "sample/messages.h"
#include "tev/tev.h"

void sample_show_failure(const char* key, const char* path) noexcept {
  try {
    MessageFileName file;
    if (path != nullptr) {
      TevMessageDisplay(file.get(), key, path);
    } else {
      TevMessageDisplay(file.get(), key);
    }
  } catch (...) {
    // Out of memory again while telling of it: the -1 has to do.
  }
}
