// Tessellation by the geometry kernel's mesher: the solids are meshed once,
// then each face hands out its triangles and each edge its polyline.
#ifndef TEVIMPORT_MESH_H
#define TEVIMPORT_MESH_H

#include <Message_ProgressRange.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <vector>

#include "part/part.h"

namespace tevimport {

struct MeshSettings {
  double deflection = 0;  // largest distance from the mesh to the surface
  double angle = 0;       // largest angle between neighbouring normals, radians
};

// Settings in proportion to a part of the given size (bounding-box
// diagonal): a deflection of relative_deflection times the size.
MeshSettings mesh_settings_for(double size, double relative_deflection);

// Meshes every face of the shape (the triangulations stay on the faces).
void mesh_shape(const TopoDS_Shape& shape, const MeshSettings& settings, const Message_ProgressRange& range);

// The volume the meshes of a solid's faces enclose: negative when the
// faces' normals point into the material, 0 when a face has no mesh.
double mesh_volume(const TopoDS_Shape& solid);

// The face's triangles, counter-clockwise seen from the side its normal
// (the face's orientation taken into account) points to. Empty when the
// face has no mesh.
Mesh face_mesh(const TopoDS_Face& face);

// Points along the edge from its start to its end: the mesh's polyline on
// the face, or, where the face has none, points spaced by the settings.
std::vector<Vec3> edge_polyline(const TopoDS_Edge& edge, const TopoDS_Face& face,
                                const MeshSettings& settings);

}  // namespace tevimport

#endif
