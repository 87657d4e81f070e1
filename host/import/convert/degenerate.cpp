/*
 * Checks a surface or curve for radii or angles the host cannot take, returning a short reason or
 * an empty string. Each check is a std::visit over the variant with one lambda per kind. Planes,
 * lines and B-splines always pass. Reasons come from one formatter.
 */
#include "convert/degenerate.h"

#include <cmath>
#include <cstdio>

#include "part/overloaded.h"
#include "part/vec3.h"

namespace tevimport {

namespace {

// "a cylinder of radius 0"
std::string with_value(const char* what, const char* of, double value) {
  char text[96];
  // For example, with_value("a cylinder", "radius", 0) gives "a cylinder of radius 0". %.3g keeps
  // the number short, and the 96-byte buffer truncates a longer text rather than overflowing.
  std::snprintf(text, sizeof text, "%s of %s %.3g", what, of, value);
  return text;
}

}  // namespace

std::string degenerate_surface(const SurfaceGeometry& surface) {
  return std::visit(Overloaded{
                        [](const Plane&) { return std::string(); },
                        [](const Cylinder& s) {
                          // A NaN radius fails the > 0 test and is reported as well.
                          return s.radius > 0 ? std::string() : with_value("a cylinder", "radius", s.radius);
                        },
                        [](const Cone& s) {
                          // Written as !(>= 0) so that a NaN fails. A cone radius of exactly 0
                          // passes, unlike a cylinder's.
                          if (!(s.radius >= 0)) return with_value("a cone", "radius", s.radius);
                          // Rejects half angles of magnitude π/2 or more, exactly 0, and NaN.
                          if (!(std::fabs(s.half_angle) < M_PI / 2) || s.half_angle == 0)
                            return with_value("a cone", "half angle", s.half_angle);
                          return std::string();
                        },
                        [](const Sphere& s) {
                          return s.radius > 0 ? std::string() : with_value("a sphere", "radius", s.radius);
                        },
                        [](const Torus& s) {
                          // The major radius is checked first, and only the first failure's reason
                          // is returned.
                          if (!(s.major_radius > 0))
                            return with_value("a torus", "major radius", s.major_radius);
                          if (!(s.minor_radius > 0))
                            return with_value("a torus", "minor radius", s.minor_radius);
                          return std::string();
                        },
                        [](const BSplineSurface&) { return std::string(); },
                    },
                    surface);
}

std::string degenerate_curve(const Curve& curve) {
  return std::visit(Overloaded{
                        [](const Line&) { return std::string(); },
                        [](const Arc& c) {
                          // An arc stores no radius, so the radius is measured from its center to
                          // its start point.
                          const double r = norm(c.from - c.center);
                          return r > 0 ? std::string() : with_value("an arc", "radius", r);
                        },
                        [](const Circle& c) {
                          return c.radius > 0 ? std::string() : with_value("a circle", "radius", c.radius);
                        },
                        [](const Ellipse& c) {
                          // Only the minor radius is checked here.
                          return c.minor_radius > 0
                                     ? std::string()
                                     : with_value("an ellipse", "minor radius", c.minor_radius);
                        },
                        [](const BSplineCurve&) { return std::string(); },
                    },
                    curve);
}

}  // namespace tevimport
