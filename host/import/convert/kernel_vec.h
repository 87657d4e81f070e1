// The kernel's coordinates as the part's points and vectors.
#ifndef TEVIMPORT_KERNEL_VEC_H
#define TEVIMPORT_KERNEL_VEC_H

#include <gp_XYZ.hxx>

#include "part/part.h"

namespace tevimport {

inline Vec3 vec(const gp_XYZ& p) { return {p.X(), p.Y(), p.Z()}; }

}  // namespace tevimport

#endif
