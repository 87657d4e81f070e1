// Host functions for the binding tests, in their own translation unit so
// that the optimiser never sees them together with the callers.
#include "host_functions.h"

#include "support.h"

namespace bindtest {
Recording recording;
}

extern "C" int record_words(TevWord w0, TevWord w1, TevWord w2, TevWord w3, TevWord w4, TevWord w5, TevWord w6,
                            TevWord w7, TevWord w8, TevWord w9, TevWord w10, TevWord w11, TevWord w12,
                            TevWord w13, TevWord w14, TevWord w15) {
  bindtest::recording.words = {w0, w1, w2, w3, w4, w5, w6, w7, w8, w9, w10, w11, w12, w13, w14, w15};
  ++bindtest::recording.calls;
  return bindtest::recording.result;
}
