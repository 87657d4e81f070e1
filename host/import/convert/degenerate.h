// Surfaces and curves that the host cannot take although a part file may
// hold them: a cylinder, sphere or torus without radii above 0, a cone
// whose half angle is 0 or a right angle or whose radius is below 0, a
// circle, arc or ellipse without a radius. A model file with one is
// refused as a whole; the converter leaves them out instead.
#ifndef TEVIMPORT_DEGENERATE_H
#define TEVIMPORT_DEGENERATE_H

#include <string>

#include "part/part.h"

namespace tevimport {

// What makes the surface unusable ("a cylinder of radius 0"); empty when
// nothing does.
std::string degenerate_surface(const SurfaceGeometry& surface);
// The same for an edge's curve ("a circle of radius 0").
std::string degenerate_curve(const Curve& curve);

}  // namespace tevimport

#endif
