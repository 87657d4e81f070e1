// The lengths of curves and the box around a model.
#include "model/measure.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tevhost {

namespace {

// Parameter steps of a spline: its segments run between its points, at
// even steps of the parameter.
int spline_segments(const Curve& c) { return std::max(1, static_cast<int>(c.points.size()) - 1); }

// The curve's parameters t (0 to 1) where its knot spans meet, the ends
// included: a B-spline's derivatives may jump there.
std::vector<double> span_ends(const Curve& c) {
  const double a = bspline_start(c.degree, c.knots), b = bspline_end(c.degree, c.poles.size(), c.knots);
  std::vector<double> ends{0};
  for (size_t i = static_cast<size_t>(c.degree) + 1; i < c.poles.size(); ++i)
    if (c.knots[i] > c.knots[i - 1] && c.knots[i] < b) ends.push_back((c.knots[i] - a) / (b - a));
  ends.push_back(1);
  return ends;
}

// Where the curve is smooth between: a spline's points, a B-spline's
// knots, an ellipse's quarters.
std::vector<double> smooth_pieces(const Curve& c) {
  std::vector<double> ends;
  int n = 1;
  switch (c.kind) {
    case CurveKind::kBspline:
      return span_ends(c);
    case CurveKind::kSpline:
      n = spline_segments(c);
      break;
    case CurveKind::kEllipse:
      n = std::max(1, static_cast<int>(std::ceil((c.end_angle - c.start_angle) / (kPi / 2))));
      break;
    case CurveKind::kLine:
    case CurveKind::kArc:
    case CurveKind::kCircle:
      break;
  }
  for (int i = 0; i <= n; ++i) ends.push_back(static_cast<double>(i) / n);
  return ends;
}

// The integral of |tangent| over [a, b]: five-point Gauss-Legendre.
double gauss_length(const Curve& c, double a, double b) {
  static const double x[5] = {0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                              0.9061798459386640};
  static const double w[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665, 0.2369268850561891,
                              0.2369268850561891};
  const double half = (b - a) / 2, mid = (a + b) / 2;
  double sum = 0;
  for (int i = 0; i < 5; ++i) sum += w[i] * length(c.tangent(mid + half * x[i]));
  return half * sum;
}

// Length is asked to this relative accuracy; the halving stops sooner
// only where the halves agree to the rounding of their sums, or to a
// thousandth of the accuracy asked of the whole (a piece whose tangent
// is mere rounding noise, where poles meet, never agrees better).
constexpr double kLengthAccuracy = 1e-9;
constexpr double kNoiseShare = 1e-3;
// Rounding: sums of the ten quadrature values agree no closer than this
// (relative), so asking for more would halve to no end.
constexpr double kRoundingFloor = 64 * 2.220446049250313e-16;
// The deepest halving, reached only near a corner or a cusp.
constexpr int kMaxDepth = 40;
// Pieces of the parameter (0 to 1) narrower than this are not halved: a
// knot span that narrow (two knots a rounding apart) has its parameters
// only a few doubles apart, and its halves never agree.
constexpr double kFinestPiece = 1e-12;

// The length over [a, b] of a smooth piece, given its five-point value
// `whole`, halved until the halves agree with it within `tolerance` (the
// absolute error this piece may add, shared out by parameter among its
// halves), within `floor` (an absolute agreement that is enough for any
// piece), or to rounding. Five-point Gauss is exact to degree 9, so the
// halves' error is about a thousandth of their disagreement with the
// whole: that disagreement is taken off.
double piece_length(const Curve& c, double a, double b, double whole, double tolerance, double floor,
                    int depth) {
  const double mid = (a + b) / 2;
  const double left = gauss_length(c, a, mid), right = gauss_length(c, mid, b);
  const double both = left + right, change = both - whole;
  if (depth >= kMaxDepth || b - a <= kFinestPiece ||
      std::fabs(change) <= std::max({tolerance, floor, kRoundingFloor * std::fabs(both)}))
    return both + change / 1023;
  return piece_length(c, a, mid, left, tolerance / 2, floor, depth + 1) +
         piece_length(c, mid, b, right, tolerance / 2, floor, depth + 1);
}

struct Box {
  Vec3 low{1e300, 1e300, 1e300}, high{-1e300, -1e300, -1e300};
  void add(const Vec3& p) {
    for (int k = 0; k < 3; ++k) low[k] = std::min(low[k], p[k]), high[k] = std::max(high[k], p[k]);
  }
  // The box around a ball of that radius about the centre, squeezed to
  // `reach` in each coordinate.
  void add_around(const Vec3& center, const Vec3& reach) {
    add(center - reach);
    add(center + reach);
  }
};

// An arc's or an ellipse's coordinate k is extreme where its derivative,
// -major sin a axis1[k] + minor cos a axis2[k], is 0: at
// atan2(minor axis2[k], major axis1[k]) and half a turn on.
void add_round(const Curve& c, Box* box) {
  const double major = c.radius, minor = c.kind == CurveKind::kEllipse ? c.minor_radius : c.radius;
  const double sweep = c.end_angle - c.start_angle;
  for (int k = 0; k < 3; ++k) {
    if (c.axis1[k] == 0 && c.axis2[k] == 0) continue;
    const double a = std::atan2(minor * c.axis2[k], major * c.axis1[k]);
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

// A B-spline's coordinate is extreme where its derivative turns sign:
// looked for at 32 steps a knot span (a span's polynomial, or a ratio of
// two, turns few times) and pinned down by halving the step.
void add_bspline(const Curve& c, Box* box) {
  constexpr int kSteps = 32;
  const std::vector<double> ends = span_ends(c);
  for (size_t s = 0; s + 1 < ends.size(); ++s) {
    // A corner where two spans meet is a candidate as well.
    box->add(c.point(ends[s]));
    const double t0 = ends[s], step = (ends[s + 1] - ends[s]) / kSteps;
    Vec3 d0 = c.tangent(t0);
    for (int i = 1; i <= kSteps; ++i) {
      const double t1 = t0 + i * step;
      const Vec3 d1 = c.tangent(t1);
      for (int k = 0; k < 3; ++k) {
        if ((d0[k] < 0) == (d1[k] < 0)) continue;
        double a = t1 - step, b = t1;
        const bool rising = d0[k] < 0;
        for (int halving = 0; halving < 60 && b - a > 1e-16; ++halving) {
          const double m = (a + b) / 2;
          ((c.tangent(m)[k] < 0) == rising ? a : b) = m;
        }
        box->add(c.point(a));
        box->add(c.point(b));
      }
      d0 = d1;
    }
  }
}

void add_curve(const Curve& c, Box* box) {
  box->add(c.point(0));
  box->add(c.point(1));
  switch (c.kind) {
    case CurveKind::kLine:
      break;
    case CurveKind::kArc:
    case CurveKind::kCircle:
    case CurveKind::kEllipse:
      add_round(c, box);
      break;
    case CurveKind::kSpline:
      for (const Vec3& p : c.points) box->add(p);
      add_spline(c, box);
      break;
    case CurveKind::kBspline:
      add_bspline(c, box);
      break;
  }
}

// The points of a sphere or a torus where coordinate k may be extreme
// inside a face: where the surface's normal runs along axis k. A plane's,
// a cylinder's or a cone's coordinate along any of its lines is linear,
// so their extremes lie on their edges.
std::vector<Vec3> inner_extremes(const Surface& s, int k) {
  Vec3 axis{};
  axis[k] = 1;
  std::vector<Vec3> out;
  if (s.kind == SurfaceKind::kSphere) {
    out.push_back(s.origin + s.radius * axis);
    out.push_back(s.origin - s.radius * axis);
  } else if (s.kind == SurfaceKind::kTorus) {
    // The axis's part across the torus's axis gives the angle about it;
    // the tube's circle there is extreme where its radius runs along the
    // axis's direction in the plane of that circle.
    const double along = dot(axis, s.normal);
    const Vec3 across = axis - along * s.normal;
    const double across_length = length(across);
    // Along the torus's own axis the extremes are whole circles: a few
    // points of each, so that one of them falls inside the face.
    const int turns = across_length > 1e-12 ? 1 : 16;
    for (int i = 0; i < turns; ++i) {
      const Vec3 out_dir = across_length > 1e-12
                               ? (1 / across_length) * across
                               : std::cos(2 * kPi * i / turns) * s.axis1 + std::sin(2 * kPi * i / turns) * s.axis2;
      for (double side : {1.0, -1.0}) {
        const Vec3 radial = side * out_dir;
        // The tube's normal (cos v radial + sin v axis) along +-axis k.
        const double c = dot(axis, radial), z = along;
        const double r = std::hypot(c, z);
        if (r == 0) continue;
        for (double sign : {1.0, -1.0}) {
          const Vec3 tube = (sign * c / r) * radial + (sign * z / r) * s.normal;
          out.push_back(s.origin + s.radius * radial + s.minor_radius * tube);
        }
      }
    }
  }
  return out;
}

// Whether the point lies over one of the mesh's triangles: its foot on
// the triangle's plane falls inside the triangle, and it is no farther
// from that plane than the triangle is long.
bool over_mesh(const Mesh& mesh, const Vec3& p) {
  for (const std::array<int, 3>& t : mesh.triangles) {
    const Vec3 &a = mesh.points[t[0]], &b = mesh.points[t[1]], &c = mesh.points[t[2]];
    const Vec3 n = cross(b - a, c - a);
    const double n2 = dot(n, n);
    if (!(n2 > 0)) continue;
    const double size = std::max({length(b - a), length(c - b), length(a - c)});
    if (std::fabs(dot(p - a, n)) / std::sqrt(n2) > size) continue;
    // Barycentric coordinates of the foot, with a little slack for the
    // seams between triangles.
    const Vec3 q = p - a;
    const double wb = dot(cross(q, c - a), n) / n2, wc = dot(cross(b - a, q), n) / n2;
    constexpr double kSlack = 1e-9;
    if (wb >= -kSlack && wc >= -kSlack && wb + wc <= 1 + kSlack) return true;
  }
  return false;
}

// What a face adds to the box around its edges. A face with a mesh adds
// the mesh's points, which lie on it, and where the surface is a sphere
// or a torus, the points where a coordinate is extreme on the exact
// surface that lie over the mesh. A face ruled by straight lines (plane,
// cylinder, cone, extrusion) reaches no farther than its edges: a
// coordinate along a line is extreme at the line's ends. A sphere's or a
// torus's face without a mesh may bulge past its edges, within the whole
// sphere or torus; a B-spline's within the box of its poles.
void add_face(const Surface& s, Box* box) {
  if (!s.mesh.points.empty()) {
    for (const Vec3& p : s.mesh.points) box->add(p);
    for (int k = 0; k < 3; ++k)
      for (const Vec3& p : inner_extremes(s, k))
        if (over_mesh(s.mesh, p)) box->add(p);
    return;
  }
  switch (s.kind) {
    case SurfaceKind::kPlane:
    case SurfaceKind::kCylinder:
    case SurfaceKind::kCone:
    case SurfaceKind::kExtrusion:
      break;
    case SurfaceKind::kSphere:
      box->add_around(s.origin, {s.radius, s.radius, s.radius});
      break;
    case SurfaceKind::kTorus: {
      // The core circle widened by the tube: across coordinate k the
      // circle reaches major sqrt(1 - axis[k]^2).
      Vec3 reach;
      for (int k = 0; k < 3; ++k)
        reach[k] = s.radius * std::sqrt(std::max(0.0, 1 - s.normal[k] * s.normal[k])) + s.minor_radius;
      box->add_around(s.origin, reach);
      break;
    }
    case SurfaceKind::kBspline:
      for (const Vec3& p : s.net.poles) box->add(p);
      break;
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
    case CurveKind::kEllipse:
    case CurveKind::kSpline:
    case CurveKind::kBspline:
      break;
  }
  // A first estimate of the whole sets the error each piece may add:
  // its share by parameter of kLengthAccuracy of the whole.
  const std::vector<double> ends = smooth_pieces(c);
  std::vector<double> first(ends.size() - 1);
  double estimate = 0;
  for (size_t i = 0; i + 1 < ends.size(); ++i) estimate += first[i] = gauss_length(c, ends[i], ends[i + 1]);
  double sum = 0;
  const double floor = kNoiseShare * kLengthAccuracy * estimate;
  for (size_t i = 0; i + 1 < ends.size(); ++i)
    sum += piece_length(c, ends[i], ends[i + 1], first[i], kLengthAccuracy * estimate * (ends[i + 1] - ends[i]),
                        floor, 0);
  return sum;
}

bool model_outline(const Model& model, Vec3* low, Vec3* high) {
  if (model.edges.empty()) return false;
  Box box;
  for (const Edge& e : model.edges) add_curve(e.curve, &box);
  for (const Surface& s : model.surfaces) add_face(s, &box);
  *low = box.low;
  *high = box.high;
  return true;
}

}  // namespace tevhost
