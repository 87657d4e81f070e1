// Prints the numbers a BREP part file itself holds, read by the geometry
// kernel alone (none of the converter's code): the radii and angles of its
// analytic faces and circles, each list by kind, and the poles of each of
// its B-spline faces (cut to the face and made non-periodic, as a model
// file holds them), as
// JSON: {"cylinder radius": [...], ..., "bspline poles": [[x, y, z, ...], ...]}.
// The converter's tests hold the numbers of its model files against these.
//
// usage: part_values PART.brep
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::string, std::vector<double>> values;
std::vector<std::vector<double>> bspline_poles;

void put(const char* kind, double v) { values[kind].push_back(v); }

void face_values(const TopoDS_Face& face) {
  GeomAdaptor_Surface s(BRep_Tool::Surface(face));
  switch (s.GetType()) {
    case GeomAbs_Cylinder:
      put("cylinder radius", s.Cylinder().Radius());
      break;
    case GeomAbs_Cone:
      put("cone radius", s.Cone().RefRadius());
      put("cone half angle", s.Cone().SemiAngle());
      break;
    case GeomAbs_Sphere:
      put("sphere radius", s.Sphere().Radius());
      break;
    case GeomAbs_Torus:
      put("torus major radius", s.Torus().MajorRadius());
      put("torus minor radius", s.Torus().MinorRadius());
      break;
    case GeomAbs_BSplineSurface: {
      // Cut to the face's bounds, as a model file holds it.
      const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
      double u0, u1, v0, v1, su0, su1, sv0, sv1;
      BRepTools::UVBounds(face, u0, u1, v0, v1);
      surface->Bounds(su0, su1, sv0, sv1);
      if (!surface->IsUPeriodic()) u0 = std::max(u0, su0), u1 = std::min(u1, su1);
      if (!surface->IsVPeriodic()) v0 = std::max(v0, sv0), v1 = std::min(v1, sv1);
      Handle(Geom_BSplineSurface) b =
          GeomConvert::SurfaceToBSplineSurface(new Geom_RectangularTrimmedSurface(surface, u0, u1, v0, v1));
      if (b->IsUPeriodic()) b->SetUNotPeriodic();
      if (b->IsVPeriodic()) b->SetVNotPeriodic();
      std::vector<double>& poles = bspline_poles.emplace_back();
      for (int i = 1; i <= b->NbUPoles(); ++i)
        for (int j = 1; j <= b->NbVPoles(); ++j)
          for (int k = 1; k <= 3; ++k) poles.push_back(b->Pole(i, j).Coord(k));
      break;
    }
    default:
      break;
  }
}

void edge_values(const TopoDS_Edge& edge) {
  if (BRep_Tool::Degenerated(edge)) return;
  double first = 0, last = 0;
  Handle(Geom_Curve) c = BRep_Tool::Curve(edge, first, last);
  if (c.IsNull()) return;
  GeomAdaptor_Curve a(c);
  if (a.GetType() == GeomAbs_Circle) put("circle radius", a.Circle().Radius());
}

void print(double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::fwrite(buf, 1, static_cast<size_t>(r.ptr - buf), stdout);
}

void print_list(const std::vector<double>& list) {
  std::printf("[");
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) std::printf(", ");
    print(list[i]);
  }
  std::printf("]");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: part_values PART.brep\n");
    return 64;
  }
  TopoDS_Shape shape;
  BRep_Builder builder;
  if (!BRepTools::Read(shape, argv[1], builder)) {
    std::fprintf(stderr, "part_values: cannot read %s\n", argv[1]);
    return 1;
  }
  for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) face_values(TopoDS::Face(e.Current()));
  for (TopExp_Explorer e(shape, TopAbs_EDGE); e.More(); e.Next()) edge_values(TopoDS::Edge(e.Current()));
  std::printf("{");
  for (const auto& [kind, list] : values) {
    std::printf("\"%s\": ", kind.c_str());
    print_list(list);
    std::printf(", ");
  }
  std::printf("\"bspline poles\": [");
  for (size_t i = 0; i < bspline_poles.size(); ++i) {
    if (i) std::printf(", ");
    print_list(bspline_poles[i]);
  }
  std::printf("]}\n");
  return 0;
}
