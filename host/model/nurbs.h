// B-splines, plain and rational: the knot span of a parameter, the basis
// functions on it with their derivatives, and points and derivatives of
// curves and surfaces. Knot vectors are full (poles + degree + 1 knots);
// a B-spline runs over knots[degree] .. knots[poles], and a parameter
// outside that range is taken at its nearer end.
#ifndef TEVHOST_MODEL_NURBS_H
#define TEVHOST_MODEL_NURBS_H

#include <vector>

#include "model/geometry.h"

namespace tevhost {

// What makes a B-spline usable; empty when it is, else why not (checked
// before any evaluation).
std::string bspline_problem(int degree, size_t poles, const std::vector<double>& knots);

// The parameter range of a B-spline: knots[degree] and knots[poles].
double bspline_start(int degree, const std::vector<double>& knots);
double bspline_end(int degree, size_t poles, const std::vector<double>& knots);

// The curve's point at the parameter u and its first derivative (d / du),
// either may be null. Weights: empty, or one per pole.
void bspline_curve_at(int degree, const std::vector<Vec3>& poles, const std::vector<double>& knots,
                      const std::vector<double>& weights, double u, Vec3* point, Vec3* d1);

// A surface's poles, nu rows of nv (pole (i, j) at i * nv + j), and its
// weights laid out the same way (or none).
struct BsplineNet {
  int degree_u = 1, degree_v = 1;
  int nu = 0, nv = 0;
  std::vector<Vec3> poles;
  std::vector<double> knots_u, knots_v;
  std::vector<double> weights;
};

// The surface's point and derivatives at (u, v): S, dS/du, dS/dv, and the
// second derivatives d2S/du2, d2S/dudv, d2S/dv2.
struct BsplineSurfacePoint {
  Vec3 s, su, sv, suu, suv, svv;
};
BsplineSurfacePoint bspline_surface_at(const BsplineNet& net, double u, double v);
// The unit normal dS/du x dS/dv at (u, v), given the point there; where
// that has no length (at a pole, where a row of poles meets), the normal a
// little way into the parameter range.
Vec3 bspline_normal(const BsplineNet& net, double u, double v, const BsplineSurfacePoint& at);

}  // namespace tevhost

#endif
