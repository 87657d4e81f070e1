// The curve of an edge, in the kinds the model file knows. Every edge runs
// the way its curve's parameter grows, from its start to its end.
#ifndef TEVIMPORT_CURVES_H
#define TEVIMPORT_CURVES_H

#include <TopoDS_Edge.hxx>

#include "part/part.h"

namespace tevimport {

// A line, arc, full circle or ellipse as such; any other curve as a
// B-spline trimmed to the edge (exactly where the kernel can convert it,
// otherwise within tolerance / 2).
Curve edge_curve(const TopoDS_Edge& edge, double tolerance);

}  // namespace tevimport

#endif
