// The part as a model file of the test host, version 2.
#ifndef TEVIMPORT_MODEL_WRITER_H
#define TEVIMPORT_MODEL_WRITER_H

#include <cstdio>

#include "part/part.h"

namespace tevimport {

// Writes the model file; returns its size in bytes, or -1 when the stream
// failed (errno tells why).
long long write_model(const Part& part, std::FILE* out);

}  // namespace tevimport

#endif
