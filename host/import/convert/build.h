// The part of the model file from the solids of a shape: every face a
// surface with its contours and mesh, every edge of a contour an edge with
// its curve and polyline, a feature for each solid and each hole.
#ifndef TEVIMPORT_BUILD_H
#define TEVIMPORT_BUILD_H

#include <Message_ProgressRange.hxx>
#include <TopoDS_Solid.hxx>
#include <string>
#include <vector>

#include "common/progress.h"
#include "part/part.h"

namespace tevimport {

struct BuildOptions {
  // The mesh's deflection: an absolute distance when above 0, otherwise
  // relative_deflection times the part's size (bounding-box diagonal).
  double deflection = 0;
  double relative_deflection = 1e-3;
};

// What the conversion had to bend.
struct BuildNotes {
  int contours_out_of_order = 0;  // wires whose edges could not all be chained
  int split_edges = 0;            // edges on more than two faces, written again for each further pair
  int faces_without_mesh = 0;
  int inner_faces = 0;  // faces inside a solid's material, material on both sides: left out
  // Faces and edges the host could not take (convert/degenerate.h): left
  // out, the first one's reason kept.
  int degenerate_faces = 0, degenerate_edges = 0;
  std::string first_degenerate_face, first_degenerate_edge;
  int empty_solids = 0;  // solids with no face of their own (none, or all in solids before): left out
};

// Fills in part's tolerance, mesh deflection, features, edges and surfaces,
// naming its stages to progress. The solids may face either way: each is
// turned so that its faces' normals point out of its material.
void build_part(std::vector<TopoDS_Solid> solids, const BuildOptions& options, Part& part, BuildNotes& notes,
                Progress& progress, const Message_ProgressRange& range);

}  // namespace tevimport

#endif
