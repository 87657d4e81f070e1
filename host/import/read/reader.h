// Reads a STEP, IGES or BREP file into a shape of the geometry kernel.
#ifndef TEVIMPORT_READER_H
#define TEVIMPORT_READER_H

#include <Message_ProgressRange.hxx>
#include <TopoDS_Shape.hxx>
#include <functional>
#include <string>

#include "common/failure.h"
#include "read/format.h"

namespace tevimport {

struct ReadShape {
  TopoDS_Shape shape;
  Format format = Format::kUnknown;
  std::string units;  // "mm" where the reader converts to millimetres; empty for BREP
};

// What becomes of a read that stalled: a Failure for the kernel's reader
// that cannot be taken back from it. Called on another thread while the
// reader still runs; it must end the process.
using ReadStalled = std::function<void(const Failure&)>;

// Throws a Failure: kUnreadable when the file cannot be read, kNotAModel
// when it is not a valid STEP, IGES or BREP file, kNoSolids when it is one
// but holds no shape. A BREP file cut short, whose reader goes on for
// ever past its end, goes to `stalled` (kNotAModel).
ReadShape read_shape(const std::string& path, const Message_ProgressRange& range, const ReadStalled& stalled);

}  // namespace tevimport

#endif
