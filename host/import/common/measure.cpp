/*
 * Computes two measures of a shape with the geometry kernel: the largest tolerance over its
 * vertices and edges, and its bounding-box diagonal.
 */
#include "common/measure.h"

#include <BRepBndLib.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <algorithm>
#include <cmath>

namespace tevimport {

double largest_tolerance(const TopoDS_Shape& shape) {
  // Starting at 0 makes a shape with no vertices or edges give 0.
  double tol = 0;
  for (TopExp_Explorer e(shape, TopAbs_VERTEX); e.More(); e.Next())
    tol = std::max(tol, BRep_Tool::Tolerance(TopoDS::Vertex(e.Current())));
  for (TopExp_Explorer e(shape, TopAbs_EDGE); e.More(); e.Next())
    tol = std::max(tol, BRep_Tool::Tolerance(TopoDS::Edge(e.Current())));
  return tol;
}

double diagonal(const TopoDS_Shape& shape) {
  Bnd_Box box;
  BRepBndLib::Add(shape, box);
  // A void box, as for an empty shape, gives 0.
  return box.IsVoid() ? 0 : std::sqrt(box.SquareExtent());
}

}  // namespace tevimport
