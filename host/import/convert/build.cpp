#include "convert/build.h"

#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Message_ProgressScope.hxx>
#include <Precision.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Wire.hxx>
#include <algorithm>
#include <cmath>
#include <string>

#include "common/measure.h"
#include "convert/curves.h"
#include "convert/degenerate.h"
#include "convert/holes.h"
#include "convert/mesh.h"
#include "convert/surfaces.h"

namespace tevimport {

namespace {

// Edges that make contours: only these are written.
bool in_contour(const TopoDS_Edge& edge) {
  const TopAbs_Orientation o = edge.Orientation();
  return (o == TopAbs_FORWARD || o == TopAbs_REVERSED) && !BRep_Tool::Degenerated(edge);
}

class PartBuilder {
 public:
  PartBuilder(Part& part, BuildNotes& notes, double tolerance, const MeshSettings& mesh)
      : part_(part), notes_(notes), tolerance_(tolerance), mesh_(mesh) {}

  void add_face(const TopoDS_Face& face, int feature) {
    const int index = static_cast<int>(part_.surfaces.size());
    Surface s;
    s.feature = feature;
    const FacePoint at = face_point(face);
    s.geometry = face_surface(face, at, tolerance_);
    if (const std::string why = degenerate_surface(s.geometry); !why.empty()) return leave_out(why);
    s.pick_uv = surface_uv(s.geometry, at.point);
    s.mesh = face_mesh(face);
    if (s.mesh.triangles.empty()) ++notes_.faces_without_mesh;

    // The outer wire first, the others as the face holds them.
    const TopoDS_Wire outer = BRepTools::OuterWire(face);
    std::vector<TopoDS_Wire> wires;
    if (!outer.IsNull()) wires.push_back(outer);
    for (TopoDS_Iterator it(face); it.More(); it.Next()) {
      if (it.Value().ShapeType() == TopAbs_WIRE && !it.Value().IsSame(outer))
        wires.push_back(TopoDS::Wire(it.Value()));
    }
    for (const TopoDS_Wire& wire : wires) {
      std::vector<int> contour = contour_of(wire, face, index);
      if (!contour.empty()) s.contours.push_back(std::move(contour));
    }
    if (s.contours.empty()) return leave_out("a face with no edge the host can take");
    part_.surfaces.push_back(std::move(s));
  }

 private:
  void leave_out(const std::string& why) {
    if (notes_.degenerate_faces++ == 0) notes_.first_degenerate_face = why;
  }

  // The wire's edges in the order they connect; where the wire does not
  // chain, the rest of its edges as it holds them.
  std::vector<int> contour_of(const TopoDS_Wire& wire, const TopoDS_Face& face, int surface) {
    std::vector<int> contour;
    int chained = 0;
    for (BRepTools_WireExplorer w(wire, face); w.More(); w.Next()) {
      if (!in_contour(w.Current())) continue;
      if (const int e = edge_index(w.Current(), face, surface); e >= 0) contour.push_back(e);
      ++chained;
    }
    int held = 0;
    for (TopoDS_Iterator it(wire); it.More(); it.Next()) {
      if (in_contour(TopoDS::Edge(it.Value()))) ++held;
    }
    if (chained == held) return contour;
    ++notes_.contours_out_of_order;
    contour.clear();
    for (TopoDS_Iterator it(wire); it.More(); it.Next()) {
      const TopoDS_Edge& edge = TopoDS::Edge(it.Value());
      if (!in_contour(edge)) continue;
      if (const int e = edge_index(edge, face, surface); e >= 0) contour.push_back(e);
    }
    return contour;
  }

  // The part's edge for a kernel edge used by a surface, -1 for one left
  // out (degenerate). An edge may bound two surfaces; on a further one it
  // is written again.
  int edge_index(const TopoDS_Edge& edge, const TopoDS_Face& face, int surface) {
    const int key = edges_.Add(edge) - 1;
    if (key == static_cast<int>(slots_.size())) slots_.push_back({});
    Slot& slot = slots_[key];
    if (slot.degenerate) return -1;
    if (slot.index >= 0 && slot.last_surface == surface) return slot.index;
    if (slot.index >= 0 && slot.surfaces < 2) {
      ++slot.surfaces;
      slot.last_surface = surface;
      return slot.index;
    }
    Curve curve = edge_curve(edge, tolerance_);
    if (const std::string why = degenerate_curve(curve); !why.empty()) {
      if (notes_.degenerate_edges++ == 0) notes_.first_degenerate_edge = why;
      slot.degenerate = true;
      return -1;
    }
    if (slot.index >= 0) ++notes_.split_edges;
    slot.index = static_cast<int>(part_.edges.size());
    slot.surfaces = 1;
    slot.last_surface = surface;
    part_.edges.push_back({std::move(curve), edge_polyline(edge, face, mesh_)});
    return slot.index;
  }

  struct Slot {
    int index = -1;  // into part.edges
    int surfaces = 0;
    int last_surface = -1;
    bool degenerate = false;
  };

  Part& part_;
  BuildNotes& notes_;
  const double tolerance_;
  const MeshSettings mesh_;
  TopTools_IndexedMapOfShape edges_;
  std::vector<Slot> slots_;
};

}  // namespace

void build_part(std::vector<TopoDS_Solid> solids, const BuildOptions& options, Part& part, BuildNotes& notes,
                Progress& progress, const Message_ProgressRange& range) {
  Message_ProgressScope scope(range, "part", 10);
  TopoDS_Compound all;
  BRep_Builder().MakeCompound(all);
  for (const TopoDS_Solid& solid : solids) BRep_Builder().Add(all, solid);
  BRepLib::BuildCurves3d(all);  // edges known only on their surfaces

  // Two ends that meet at a vertex are each within its tolerance of it.
  part.tolerance = 2 * std::max(largest_tolerance(all), Precision::Confusion());
  const double size = diagonal(all);
  MeshSettings mesh = mesh_settings_for(size, options.relative_deflection);
  if (options.deflection > 0) mesh.deflection = options.deflection;
  part.mesh_deflection = mesh.deflection;
  progress.stage("meshing");
  mesh_shape(all, mesh, scope.Next(6));

  // A solid whose faces face into the material encloses a negative volume.
  for (TopoDS_Solid& solid : solids) {
    const double volume = mesh_volume(solid);
    if (volume < 0) {
      solid.Reverse();
    } else if (volume == 0) {
      BRepLib::OrientClosedSolid(solid);  // the slow way, for a solid with an unmeshed face
    }
  }

  // Each face once, in the feature of the first solid that holds it. A
  // solid with no face of its own would be a feature of no surfaces: it
  // is left out.
  TopTools_IndexedMapOfShape faces;
  std::vector<int> feature_of_face;
  for (const TopoDS_Solid& solid : solids) {
    const int feature = static_cast<int>(part.features.size());
    const int before = faces.Extent();
    for (TopExp_Explorer e(solid, TopAbs_FACE); e.More(); e.Next()) {
      if (faces.Contains(e.Current())) continue;
      // A face inside the material has no side out of it.
      const TopAbs_Orientation o = e.Current().Orientation();
      if (o != TopAbs_FORWARD && o != TopAbs_REVERSED) {
        ++notes.inner_faces;
        continue;
      }
      faces.Add(e.Current());
      feature_of_face.push_back(feature);
    }
    if (faces.Extent() == before)
      ++notes.empty_solids;
    else
      part.features.push_back({kFeatureSolid, "solid " + std::to_string(feature + 1)});
  }
  const std::size_t solid_features = part.features.size();
  progress.stage("converting");
  PartBuilder builder(part, notes, part.tolerance, mesh);
  Message_ProgressScope loop(scope.Next(4), "faces", faces.Extent());
  for (int i = 1; i <= faces.Extent() && loop.More(); ++i, loop.Next()) {
    // The explorer's face carries the orientation it has in its solid.
    builder.add_face(TopoDS::Face(faces(i)), feature_of_face[i - 1]);
  }

  for (const auto& hole : find_holes(part)) {
    const int feature = static_cast<int>(part.features.size());
    part.features.push_back({kFeatureHole, "hole " + std::to_string(feature - solid_features + 1)});
    for (int s : hole) part.surfaces[s].feature = feature;
  }
}

}  // namespace tevimport
