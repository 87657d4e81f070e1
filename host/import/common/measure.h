// Measures of a shape that decide tolerances and sizes.
#ifndef TEVIMPORT_MEASURE_H
#define TEVIMPORT_MEASURE_H

#include <TopoDS_Shape.hxx>

namespace tevimport {

// The largest tolerance of the shape's vertices and edges: how far apart
// the file lets two points be that it counts as one.
double largest_tolerance(const TopoDS_Shape& shape);

// The diagonal of the shape's bounding box; 0 for an empty shape.
double diagonal(const TopoDS_Shape& shape);

}  // namespace tevimport

#endif
