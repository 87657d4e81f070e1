// Holes of a part: a cylindrical face whose material lies outside it, or a
// run of such coaxial cylindrical and conical faces that share edges (a
// drilled hole's wall and its cone tip), wrapping more than half-way round
// its axis. The last condition keeps concave rounds, which are inner
// cylinders too but never wrap past half a turn, out of the holes.
#ifndef TEVIMPORT_HOLES_H
#define TEVIMPORT_HOLES_H

#include <vector>

#include "part/part.h"

namespace tevimport {

// The surfaces (indices into part.surfaces, ascending) of each hole,
// ordered by their first surface. Reads the surfaces' kinds, contours and
// meshes and the edges' tessellations.
std::vector<std::vector<int>> find_holes(const Part& part);

}  // namespace tevimport

#endif
