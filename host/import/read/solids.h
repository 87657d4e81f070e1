// The solids of a shape. Faces outside solids (surface models, common in
// IGES) are sewn together; a shell that closes bounds a volume and is taken
// as a solid, while faces that close nothing have no inside, so no side out
// of the material, and are left out.
#ifndef TEVIMPORT_SOLIDS_H
#define TEVIMPORT_SOLIDS_H

#include <Message_ProgressRange.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Solid.hxx>
#include <vector>

namespace tevimport {

struct Solids {
  // As the file has them: a solid's faces may all face into the material.
  std::vector<TopoDS_Solid> solids;
  int from_shells = 0;     // solids made from closed shells
  int faces_left_out = 0;  // faces in no closed shell
};

// Throws a Failure (kNoSolids) when the shape has no solid and no closed
// shell.
Solids find_solids(const TopoDS_Shape& shape, const Message_ProgressRange& range);

// True when every edge of the shell bounds faces on both of its sides, once
// in each direction (seams twice in the same face).
bool is_closed_shell(const TopoDS_Shape& shell);

}  // namespace tevimport

#endif
