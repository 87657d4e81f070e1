#include "convert/mesh.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepMesh_Context.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <Message_ProgressScope.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <algorithm>
#include <utility>
#include <vector>

#include "convert/kernel_vec.h"
#include "part/vec3.h"

namespace tevimport {

namespace {

double distance2(const Vec3& a, const gp_Pnt& b) {
  const double dx = a[0] - b.X(), dy = a[1] - b.Y(), dz = a[2] - b.Z();
  return dx * dx + dy * dy + dz * dz;
}

// The mesher's polyline of the edge on the face, from the edge's start.
std::vector<Vec3> polyline_on_mesh(const TopoDS_Edge& edge, const TopoDS_Face& face) {
  TopLoc_Location loc;
  const Handle(Poly_Triangulation)& mesh = BRep_Tool::Triangulation(face, loc);
  if (mesh.IsNull()) return {};
  const Handle(Poly_PolygonOnTriangulation)& polygon = BRep_Tool::PolygonOnTriangulation(edge, mesh, loc);
  if (polygon.IsNull() || polygon->NbNodes() < 2) return {};
  std::vector<Vec3> points;
  points.reserve(polygon->NbNodes());
  const gp_Trsf& trsf = loc.Transformation();
  for (int i = 1; i <= polygon->NbNodes(); ++i)
    points.push_back(vec(mesh->Node(polygon->Node(i)).Transformed(trsf).XYZ()));
  // The polygon follows the edge's parameter when it keeps parameters;
  // otherwise its second point tells which way it runs (its first may be
  // its last too, on a closed edge).
  bool reversed = false;
  if (polygon->HasParameters()) {
    reversed = polygon->Parameter(1) > polygon->Parameter(polygon->NbNodes());
  } else {
    const BRepAdaptor_Curve curve(edge);
    const double first = curve.FirstParameter(), last = curve.LastParameter();
    const gp_Pnt step = curve.Value(first + (last - first) / (points.size() - 1));
    reversed = distance2(points[points.size() - 2], step) < distance2(points[1], step);
  }
  if (reversed) std::reverse(points.begin(), points.end());
  return points;
}

}  // namespace

MeshSettings mesh_settings_for(double size, double relative_deflection) {
  MeshSettings s;
  s.deflection = std::max(size * relative_deflection, 1e-7);
  s.angle = 0.5;  // the kernel's default, about 29 degrees
  return s;
}

void mesh_shape(const TopoDS_Shape& shape, const MeshSettings& settings, const Message_ProgressRange& range) {
  IMeshTools_Parameters p;
  p.Deflection = settings.deflection;
  p.Angle = settings.angle;
  p.Relative = false;
  p.InParallel = true;
  // The angle alone would cut every small hole into a dozen pieces: on a
  // large part thousands of holes a picture shows as dots, and most of the
  // model file. No piece shorter than twice the deflection keeps meshes in
  // proportion to the part.
  p.MinSize = 2 * settings.deflection;

  // The mesher checks every wire of a face against every other, which
  // takes time in the square of their number: a plate with thousands of
  // holes would take minutes. Faces with that many wires (whose holes
  // rarely come close to each other) are meshed apart, without the check
  // and with the faster of the mesher's triangulators.
  constexpr int kManyWires = 64;
  // The mesher keeps its working data for every face it is given until it
  // is done with all of them: about 30 KB a face, 800 MB for a plate of
  // 25,000 faces. Given the usual faces a batch at a time, it holds only a
  // batch's; edges a batch shares with one meshed before keep the points
  // they were given there.
  constexpr int kBatch = 1024;
  std::vector<TopoDS_Compound> usual;
  TopoDS_Compound perforated;
  BRep_Builder builder;
  builder.MakeCompound(perforated);
  bool any_perforated = false;
  int in_batch = kBatch;
  for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) {
    int wires = 0;
    for (TopoDS_Iterator it(e.Current()); it.More() && wires <= kManyWires; it.Next()) ++wires;
    if (wires > kManyWires) {
      builder.Add(perforated, e.Current());
      any_perforated = true;
      continue;
    }
    if (in_batch == kBatch) {
      usual.emplace_back();
      builder.MakeCompound(usual.back());
      in_batch = 0;
    }
    builder.Add(usual.back(), e.Current());
    ++in_batch;
  }
  Message_ProgressScope scope(range, "meshing", static_cast<int>(usual.size()) + (any_perforated ? 1 : 0));
  for (const TopoDS_Compound& batch : usual) BRepMesh_IncrementalMesh(batch, p, scope.Next());
  if (any_perforated) {
    BRepMesh_IncrementalMesh mesher;
    mesher.SetShape(perforated);
    mesher.ChangeParameters() = p;
    Handle(IMeshTools_Context) context = new BRepMesh_Context(IMeshTools_MeshAlgoType_Delabella);
    context->SetModelHealer(Handle(IMeshTools_ModelAlgo)());
    mesher.Perform(context, scope.Next());
  }
}

double mesh_volume(const TopoDS_Shape& solid) {
  double volume = 0;
  for (TopExp_Explorer e(solid, TopAbs_FACE); e.More(); e.Next()) {
    const TopAbs_Orientation o = e.Current().Orientation();
    if (o != TopAbs_FORWARD && o != TopAbs_REVERSED) continue;  // inside the material: no side
    const Mesh mesh = face_mesh(TopoDS::Face(e.Current()));
    if (mesh.triangles.empty()) return 0;
    for (const auto& t : mesh.triangles)
      volume += dot(mesh.points[t[0]], cross(mesh.points[t[1]], mesh.points[t[2]])) / 6;
  }
  return volume;
}

Mesh face_mesh(const TopoDS_Face& face) {
  Mesh out;
  TopLoc_Location loc;
  const Handle(Poly_Triangulation)& mesh = BRep_Tool::Triangulation(face, loc);
  if (mesh.IsNull() || mesh->NbTriangles() == 0) return out;
  const gp_Trsf& trsf = loc.Transformation();
  out.points.reserve(mesh->NbNodes());
  for (int i = 1; i <= mesh->NbNodes(); ++i) out.points.push_back(vec(mesh->Node(i).Transformed(trsf).XYZ()));
  // The triangles run counter-clockwise about the surface's own normal; a
  // reversed face turns them.
  const bool reversed = face.Orientation() == TopAbs_REVERSED;
  out.triangles.reserve(mesh->NbTriangles());
  for (int i = 1; i <= mesh->NbTriangles(); ++i) {
    int a, b, c;
    mesh->Triangle(i).Get(a, b, c);
    if (reversed) std::swap(b, c);
    out.triangles.push_back({a - 1, b - 1, c - 1});
  }
  return out;
}

std::vector<Vec3> edge_polyline(const TopoDS_Edge& edge, const TopoDS_Face& face,
                                const MeshSettings& settings) {
  std::vector<Vec3> points = polyline_on_mesh(edge, face);
  if (!points.empty()) return points;
  BRepAdaptor_Curve curve(edge);
  GCPnts_TangentialDeflection sampler(curve, settings.angle, settings.deflection, 2);
  for (int i = 1; i <= sampler.NbPoints(); ++i) points.push_back(vec(sampler.Value(i).XYZ()));
  return points;
}

}  // namespace tevimport
