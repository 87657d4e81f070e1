// Host functions of the arrays the host gives out: their size, and
// releasing them.
#include <string>

#include "api/api.h"
#include "api/args.h"
#include "view/display.h"

namespace tevhost::api {

int TevArrayFree(TevWord ctx, void* p_array) {
  Call call("TevArrayFree", ctx, out(p_array, "array"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (p_array == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the address of the array pointer is null");
  void** slot = static_cast<void**>(p_array);
  if (*slot == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the array pointer is null");
  std::string what;
  // The argument is the address of the plug-in's own pointer variable, not the array itself; the
  // display decides whether that pointer starts an array it gave out and fills `what` with a
  // description for the trace.
  switch (call.host().display().release_array(*slot, &what)) {
    case Display::Release::kReleased:
      *slot = nullptr;
      return call.result(0, what + " released");
    case Display::Release::kReleasedBefore:
      return call.fail(TEV_TK_BAD_INPUTS, what + " was released before; not released again");
    case Display::Release::kNotAnArray:
      break;
  }
  return call.fail(TEV_TK_BAD_INPUTS,
                   "the pointer is not the start of an array the host gave out; nothing released");
}

int TevArraySizeGet(TevWord ctx, void* array, int* size) {
  Call call("TevArraySizeGet", ctx, static_cast<const void*>(array), out(size, "size"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (array == nullptr || size == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "an address is null");
  std::string what;
  // array_size returns the element count, -2 for an array already released, or another negative
  // value for an address that is not the start of a host array.
  const int count = call.host().display().array_size(array, &what);
  if (count == -2) return call.fail(TEV_TK_BAD_INPUTS, what + " was released; it has no size");
  if (count < 0)
    return call.fail(TEV_TK_BAD_INPUTS, "the pointer is not the start of an array the host gave out");
  *size = count;
  return call.result(0, "size=" + std::to_string(count) + " (" + what + ")");
}

}  // namespace tevhost::api
