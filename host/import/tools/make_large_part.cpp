// Makes a large part for the converter's tests and timings:
//   make_large_part FILE N
// writes to FILE (BREP) a plate 10 thick with an N x N grid of through
// cuts at a pitch of 10: round holes (diameter 4) and slots (6 x 3, round
// ends) in turn. Every hole adds one face, every slot four, the plate six:
// N = 64 gives 10,246 faces, 2,048 of them holes.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <TopoDS.hxx>
#include <cstdio>
#include <cstdlib>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

namespace {

constexpr double kPitch = 10;

TopoDS_Wire round_hole(double x, double y) {
  return BRepBuilderAPI_MakeWire(
             BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(x, y, 0), gp::DZ()), 2)).Edge())
      .Wire();
}

// A slot along x: two straight sides and two half circles.
TopoDS_Wire slot(double x, double y) {
  const double half = 1.5, r = 1.5;
  const gp_Pnt a(x - half, y - r, 0), b(x + half, y - r, 0), c(x + half, y + r, 0), d(x - half, y + r, 0);
  BRepBuilderAPI_MakeWire w;
  w.Add(BRepBuilderAPI_MakeEdge(a, b).Edge());
  w.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(b, gp_Pnt(x + half + r, y, 0), c).Value()).Edge());
  w.Add(BRepBuilderAPI_MakeEdge(c, d).Edge());
  w.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(d, gp_Pnt(x - half - r, y, 0), a).Value()).Edge());
  return w.Wire();
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc == 3 ? std::atoi(argv[2]) : 0;
  if (n < 1 || n > 1000) {
    std::fprintf(stderr, "usage: make_large_part FILE N (1 to 1000)\n");
    return 1;
  }
  const double side = n * kPitch;
  BRepBuilderAPI_MakeFace face(gp_Pln(gp::XOY()),
                               BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(side, 0, 0),
                                                          gp_Pnt(side, side, 0), gp_Pnt(0, side, 0), true)
                                   .Wire());
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const double x = (i + 0.5) * kPitch, y = (j + 0.5) * kPitch;
      // An inner wire runs clockwise seen from the face's normal.
      const TopoDS_Wire w = (i + j) % 2 == 0 ? round_hole(x, y) : slot(x, y);
      face.Add(TopoDS::Wire(w.Reversed()));
    }
  }
  const TopoDS_Shape plate = BRepPrimAPI_MakePrism(face.Face(), gp_Vec(0, 0, 10)).Shape();
  if (!BRepTools::Write(plate, argv[1])) {
    std::fprintf(stderr, "make_large_part: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
