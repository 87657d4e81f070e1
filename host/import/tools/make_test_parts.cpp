// Makes the small parts the converter's tests read, in the formats they
// come in from outside: make_test_parts DIR writes into DIR
//   plate.step     a plate with a through hole, a drilled blind hole with
//                  its cone tip, and a step with a concave round
//   knob.brep      a knob of plane, cylinder, cone, sphere (a dome and a
//                  dimple), torus (a round) and B-spline faces (a loft down
//                  to an ellipse), with a countersunk blind hole
//   knob.bbrep     the same knob as binary BREP
//   bracket.igs    an L bracket with a concave round and two holes, as a
//                  solid
//   bracket_faces.igs  the same bracket as loose faces, the way surface-
//                  minded systems write IGES (round faces as B-splines)
//   touching.brep  two boxes that share an edge: an edge on four faces
//   open_box.step  five faces of a box, which close nothing
//   walled_box.brep  a box with a face inside its material
//   needle.brep    a rod whose side lies on a cylinder of radius 0, which a
//                  file may hold and the host cannot take
#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepTools.hxx>
#include <BinTools.hxx>
#include <BRep_Builder.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Writer.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <STEPControl_Writer.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>
#include <gp_Pln.hxx>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

TopoDS_Shape cut(const TopoDS_Shape& a, const TopoDS_Shape& b) {
  BRepAlgoAPI_Cut op(a, b);
  if (!op.IsDone()) throw std::runtime_error("cut failed");
  return op.Shape();
}

TopoDS_Shape fuse(const TopoDS_Shape& a, const TopoDS_Shape& b) {
  BRepAlgoAPI_Fuse op(a, b);
  if (!op.IsDone()) throw std::runtime_error("fuse failed");
  return op.Shape();
}

// Merges faces that a boolean split on the same surface.
TopoDS_Shape unify(const TopoDS_Shape& s) {
  ShapeUpgrade_UnifySameDomain u(s, true, true, true);
  u.Build();
  return u.Shape();
}

// Rounds the edges the test picks with the radius.
TopoDS_Shape round_edges(const TopoDS_Shape& s, double radius,
                         const std::function<bool(const BRepAdaptor_Curve&)>& pick) {
  BRepFilletAPI_MakeFillet fillet(s);
  int n = 0;
  for (TopExp_Explorer e(s, TopAbs_EDGE); e.More(); e.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
    if (pick(BRepAdaptor_Curve(edge))) fillet.Add(radius, edge), ++n;
  }
  if (n == 0) throw std::runtime_error("no edge to round");
  fillet.Build();
  if (!fillet.IsDone()) throw std::runtime_error("round failed");
  return fillet.Shape();
}

bool near(double a, double b) { return std::fabs(a - b) < 1e-6; }

// A drill: a cylinder of the radius from z_top down to z_bottom, ending in
// a 118 degree cone tip.
TopoDS_Shape drill(double x, double y, double radius, double z_top, double z_bottom) {
  const double tip = radius / std::tan(59.0 * M_PI / 180);
  TopoDS_Shape body =
      BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, z_bottom), gp::DZ()), radius, z_top - z_bottom + 1)
          .Shape();
  TopoDS_Shape cone = BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(x, y, z_bottom), -gp::DZ()), radius, 0, tip).Shape();
  return fuse(body, cone);
}

TopoDS_Shape plate() {
  TopoDS_Shape s = BRepPrimAPI_MakeBox(60, 40, 10).Shape();
  s = cut(s, BRepPrimAPI_MakeBox(gp_Pnt(40, -1, 6), gp_Pnt(61, 41, 11)).Shape());
  // The concave edge of the step: the line along y at x = 40, z = 6.
  s = round_edges(s, 3, [](const BRepAdaptor_Curve& c) {
    const gp_Pnt a = c.Value(c.FirstParameter()), b = c.Value(c.LastParameter());
    return c.GetType() == GeomAbs_Line && near(a.X(), 40) && near(b.X(), 40) && near(a.Z(), 6) &&
           near(b.Z(), 6);
  });
  s = cut(s, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(15, 20, -1), gp::DZ()), 4, 12).Shape());
  s = cut(s, drill(30, 20, 3, 10, 4));
  return unify(s);
}

TopoDS_Shape knob() {
  TopoDS_Shape s = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -8), gp::DZ()), 20, 18).Shape();
  // Round the top rim: a torus.
  s = round_edges(s, 3, [](const BRepAdaptor_Curve& c) {
    return c.GetType() == GeomAbs_Circle && near(c.Value(c.FirstParameter()).Z(), 10);
  });
  // A loft from the cylinder's bottom circle down to an ellipse.
  BRepOffsetAPI_ThruSections loft(true, false);
  loft.AddWire(
      BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, -8), gp::DZ()), 20)).Edge())
          .Wire());
  loft.AddWire(BRepBuilderAPI_MakeWire(
                   BRepBuilderAPI_MakeEdge(gp_Elips(gp_Ax2(gp_Pnt(0, 0, -20), gp::DZ()), 14, 10)).Edge())
                   .Wire());
  loft.Build();
  s = fuse(s, loft.Shape());
  // A dome on top with a dimple in it.
  s = fuse(s, BRepPrimAPI_MakeSphere(gp_Pnt(0, 0, 6), 8).Shape());
  s = cut(s, BRepPrimAPI_MakeSphere(gp_Pnt(0, 0, 15.5), 3).Shape());
  // A countersunk blind hole with a flat bottom.
  s = cut(s, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(12, 0, 2), gp::DZ()), 1.5, 9).Shape());
  s = cut(s, BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(12, 0, 8.5), gp::DZ()), 1.5, 4.5, 3).Shape());
  return unify(s);
}

TopoDS_Shape bracket() {
  TopoDS_Shape s = fuse(BRepPrimAPI_MakeBox(40, 30, 5).Shape(), BRepPrimAPI_MakeBox(5, 30, 30).Shape());
  s = unify(s);
  // The inner corner: the line along y at x = 5, z = 5.
  s = round_edges(s, 4, [](const BRepAdaptor_Curve& c) {
    const gp_Pnt a = c.Value(c.FirstParameter()), b = c.Value(c.LastParameter());
    return c.GetType() == GeomAbs_Line && near(a.X(), 5) && near(b.X(), 5) && near(a.Z(), 5) &&
           near(b.Z(), 5);
  });
  s = cut(s, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(25, 15, -1), gp::DZ()), 3, 7).Shape());
  s = cut(s, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-1, 15, 20), gp::DX()), 3, 7).Shape());
  return unify(s);
}

TopoDS_Shape touching() {
  BRepAlgoAPI_BuilderAlgo gf;
  TopTools_ListOfShape args;
  args.Append(BRepPrimAPI_MakeBox(10, 10, 10).Shape());
  args.Append(BRepPrimAPI_MakeBox(gp_Pnt(10, 10, 0), gp_Pnt(20, 20, 10)).Shape());
  gf.SetArguments(args);
  gf.Build();
  if (!gf.IsDone()) throw std::runtime_error("general fuse failed");
  return gf.Shape();
}

TopoDS_Shape open_box() {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
  TopoDS_Shell shell;
  BRep_Builder b;
  b.MakeShell(shell);
  int n = 0;
  for (TopExp_Explorer e(box, TopAbs_FACE); e.More() && n < 5; e.Next(), ++n) b.Add(shell, e.Current());
  return shell;
}

TopoDS_Shape walled_box() {
  TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
  TopExp_Explorer shells(box, TopAbs_SHELL);
  TopoDS_Shape shell = shells.Current();
  const TopoDS_Face wall = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(5, 0, 0), gp::DX()), 0, 10, 0, 10).Face();
  shell.Free(true);
  BRep_Builder().Add(shell, wall.Oriented(TopAbs_INTERNAL));
  return box;
}

void write_step(const TopoDS_Shape& s, const std::string& path) {
  STEPControl_Writer w;
  if (w.Transfer(s, STEPControl_AsIs) != IFSelect_RetDone || w.Write(path.c_str()) != IFSelect_RetDone)
    throw std::runtime_error("cannot write " + path);
}

// Mode 0: faces as trimmed surfaces; mode 1: a solid with its faces.
void write_iges(const TopoDS_Shape& s, const std::string& path, int mode) {
  IGESControl_Controller::Init();
  IGESControl_Writer w("MM", mode);
  w.AddShape(s);
  w.ComputeModel();
  if (!w.Write(path.c_str())) throw std::runtime_error("cannot write " + path);
}

void write_brep(const TopoDS_Shape& s, const std::string& path) {
  if (!BRepTools::Write(s, path.c_str(), false, false, TopTools_FormatVersion_VERSION_1))
    throw std::runtime_error("cannot write " + path);
}

// A rod whose side lies on a cylinder of radius 0: written as a rod of
// radius 2, its cylinder's radius (the last number of the surface's line,
// which starts with "2 ") then set to 0 in the file's text. The kernel's
// operations would not make such a face; a file may hold one.
void write_needle(const std::string& path) {
  std::ostringstream text;
  BRepTools::Write(BRepPrimAPI_MakeCylinder(2, 10).Shape(), text, false, false,
                   TopTools_FormatVersion_VERSION_1);
  std::string brep = text.str();
  const std::size_t surfaces = brep.find("\nSurfaces ");
  const std::size_t line = brep.find("\n2 ", surfaces);
  const std::size_t end = brep.find('\n', line + 1);
  const std::size_t radius = brep.rfind(' ', end) + 1;
  if (surfaces == std::string::npos || line == std::string::npos || end == std::string::npos)
    throw std::runtime_error("no cylinder in the rod's text");
  brep.replace(radius, end - radius, "0");
  std::ofstream out(path, std::ios::binary);
  out << brep;
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_test_parts DIR\n");
    return 1;
  }
  Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_Printer));
  const std::string dir = std::string(argv[1]) + "/";
  try {
    write_step(plate(), dir + "plate.step");
    const TopoDS_Shape k = knob();
    write_brep(k, dir + "knob.brep");
    if (!BinTools::Write(k, (dir + "knob.bbrep").c_str())) throw std::runtime_error("cannot write knob.bbrep");
    const TopoDS_Shape b = bracket();
    write_iges(b, dir + "bracket.igs", 1);
    write_iges(b, dir + "bracket_faces.igs", 0);
    write_brep(touching(), dir + "touching.brep");
    write_step(open_box(), dir + "open_box.step");
    write_brep(walled_box(), dir + "walled_box.brep");
    write_needle(dir + "needle.brep");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_test_parts: %s\n", e.what());
    return 1;
  }
  return 0;
}
