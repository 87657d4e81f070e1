#include "api/measure.h"

#include <algorithm>
#include <cmath>

namespace tevhost {

namespace {

// Parameter steps of a spline: its segments run between its points, at
// even steps of the parameter.
int spline_segments(const Curve& c) { return std::max(1, static_cast<int>(c.points.size()) - 1); }

// The integral of |tangent| over [a, b]: five-point Gauss-Legendre.
double arc_length(const Curve& c, double a, double b) {
  static const double x[5] = {0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                              0.9061798459386640};
  static const double w[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665, 0.2369268850561891,
                              0.2369268850561891};
  const double half = (b - a) / 2, mid = (a + b) / 2;
  double sum = 0;
  for (int i = 0; i < 5; ++i) sum += w[i] * length(c.tangent(mid + half * x[i]));
  return half * sum;
}

struct Box {
  Vec3 low{1e300, 1e300, 1e300}, high{-1e300, -1e300, -1e300};
  void add(const Vec3& p) {
    for (int k = 0; k < 3; ++k) low[k] = std::min(low[k], p[k]), high[k] = std::max(high[k], p[k]);
  }
};

// An arc's coordinate k is extreme where its derivative, -sin a axis1[k] +
// cos a axis2[k], is 0: at atan2(axis2[k], axis1[k]) and half a turn on.
void add_round(const Curve& c, Box* box) {
  const double sweep = c.end_angle - c.start_angle;
  for (int k = 0; k < 3; ++k) {
    if (c.axis1[k] == 0 && c.axis2[k] == 0) continue;
    const double a = std::atan2(c.axis2[k], c.axis1[k]);
    for (double extreme : {a, a + kPi}) {
      const double from_start = wrap_angle(extreme - c.start_angle);
      if (from_start <= sweep) box->add(c.point(from_start / sweep));
    }
  }
}

// A spline's coordinate is cubic on each segment, its derivative
// quadratic: found from three tangents, its roots are the extremes.
void add_spline(const Curve& c, Box* box) {
  const int n = spline_segments(c);
  for (int i = 0; i < n; ++i) {
    const double t0 = static_cast<double>(i) / n, step = 1.0 / n;
    const Vec3 d0 = c.tangent(t0), dh = c.tangent(t0 + step / 2), d1 = c.tangent(t0 + step);
    for (int k = 0; k < 3; ++k) {
      const double qa = 2 * d1[k] - 4 * dh[k] + 2 * d0[k], qb = d1[k] - d0[k] - qa, qc = d0[k];
      double roots[2];
      int count = 0;
      if (std::fabs(qa) < 1e-300) {
        if (std::fabs(qb) > 1e-300) roots[count++] = -qc / qb;
      } else if (const double disc = qb * qb - 4 * qa * qc; disc >= 0) {
        roots[count++] = (-qb + std::sqrt(disc)) / (2 * qa);
        roots[count++] = (-qb - std::sqrt(disc)) / (2 * qa);
      }
      for (int r = 0; r < count; ++r)
        if (roots[r] > 0 && roots[r] < 1) box->add(c.point(t0 + step * roots[r]));
    }
  }
}

}  // namespace

double curve_length(const Curve& c) {
  switch (c.kind) {
    case CurveKind::kLine:
      return length(c.to - c.from);
    case CurveKind::kArc:
    case CurveKind::kCircle:
      return c.radius * (c.end_angle - c.start_angle);
    case CurveKind::kSpline:
      break;
  }
  // Eight pieces to a segment: the tangent of a segment is smooth, and
  // each piece is exact to far below the model's tolerance.
  const int pieces = 8 * spline_segments(c);
  double sum = 0;
  for (int i = 0; i < pieces; ++i)
    sum += arc_length(c, static_cast<double>(i) / pieces, static_cast<double>(i + 1) / pieces);
  return sum;
}

bool model_outline(const Model& model, Vec3* low, Vec3* high) {
  if (model.edges.empty()) return false;
  Box box;
  for (const Edge& e : model.edges) {
    const Curve& c = e.curve;
    box.add(c.point(0));
    box.add(c.point(1));
    switch (c.kind) {
      case CurveKind::kLine:
        break;
      case CurveKind::kArc:
      case CurveKind::kCircle:
        add_round(c, &box);
        break;
      case CurveKind::kSpline:
        for (const Vec3& p : c.points) box.add(p);
        add_spline(c, &box);
        break;
    }
  }
  *low = box.low;
  *high = box.high;
  return true;
}

}  // namespace tevhost
