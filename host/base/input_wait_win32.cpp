// Waiting for input on Windows: a console is waited on (its handle is
// signalled for any event, keys among them); a pipe is asked how much it
// holds; a file always has its input (or its end) at once.
#include <windows.h>

#include <io.h>

#include "base/input_wait.h"

namespace tevhost {

int wait_for_input(int fd, int milliseconds) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) return -1;
  switch (GetFileType(handle)) {
    case FILE_TYPE_CHAR: {
      const DWORD r = WaitForSingleObject(handle, static_cast<DWORD>(milliseconds));
      if (r == WAIT_FAILED) return 1;  // not a console (NUL): reading tells
      return r == WAIT_OBJECT_0 ? 1 : 0;
    }
    case FILE_TYPE_PIPE: {
      DWORD available = 0;
      if (!PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) return 1;  // its end
      if (available > 0) return 1;
      Sleep(static_cast<DWORD>(milliseconds < 10 ? milliseconds : 10));
      return 0;
    }
    default:
      return 1;
  }
}

}  // namespace tevhost
