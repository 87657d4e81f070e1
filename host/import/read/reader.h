// Reads a STEP, IGES or BREP file into a shape of the geometry kernel.
#ifndef TEVIMPORT_READER_H
#define TEVIMPORT_READER_H

#include <Message_ProgressRange.hxx>
#include <TopoDS_Shape.hxx>
#include <string>

#include "read/format.h"

namespace tevimport {

struct ReadShape {
  TopoDS_Shape shape;
  Format format = Format::kUnknown;
  std::string units;  // "mm" where the reader converts to millimetres; empty for BREP
};

// Throws a Failure: kUnreadable when the file cannot be read, kNotAModel
// when it is not a valid STEP, IGES or BREP file, kNoSolids when it is one
// but holds no shape.
ReadShape read_shape(const std::string& path, const Message_ProgressRange& range);

}  // namespace tevimport

#endif
