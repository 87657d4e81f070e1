/*
 * Provides vector arithmetic on Vec3 and the evaluation and building of Curve values. point and
 * tangent switch on the curve's kind to choose the evaluation: a closed form for lines and conics,
 * the Catmull-Rom helper for splines, or the nurbs evaluator for B-splines after t is mapped onto
 * the knot range. tessellate and fine both call point at even steps of t and differ only in how
 * many steps each kind gets. The make_ builders check their inputs; on a problem they set *why and
 * return false, and otherwise they write a complete Curve. make_arc and make_circle share
 * round_curve, so their angles are measured from the plane's projected X axis.
 */
#include "model/geometry.h"

#include <algorithm>
#include <cmath>

#include "base/text_util.h"
#include "model/nurbs.h"

namespace tevhost {

Vec3 operator+(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3 operator-(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 operator*(double s, const Vec3& a) { return {s * a[0], s * a[1], s * a[2]}; }
double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double length(const Vec3& a) { return std::sqrt(dot(a, a)); }
Vec3 unit(const Vec3& a) {
  double l = length(a);
  return l > 0 ? (1.0 / l) * a : a;
}

// Removes n's component from the X axis to lay X into the plane, assuming n has unit length. When
// n is (nearly) parallel to X this leaves almost nothing; for example, n = (1, 0, 0) gives x - 1 *
// n = 0, so Y is projected instead.
Vec3 reference_axis(const Vec3& n) {
  Vec3 x{1, 0, 0};
  Vec3 a = x - dot(x, n) * n;
  if (length(a) < 1e-9) {
    Vec3 y{0, 1, 0};
    a = y - dot(y, n) * n;
  }
  return unit(a);
}

// fmod keeps the sign of a, so negatives need one turn added; for example, -pi/2 becomes 3 pi/2.
double wrap_angle(double a) {
  a = std::fmod(a, 2 * kPi);
  if (a < 0) a += 2 * kPi;
  return a;
}

namespace {

// A circle's curve around the unit normal n, its angles still to be set.
Curve round_curve(CurveKind kind, const Vec3& center, double radius, const Vec3& n) {
  Curve c;
  c.kind = kind;
  c.center = center;
  c.radius = radius;
  c.axis1 = reference_axis(n);
  // n x axis1 makes axis1, axis2, n right-handed, so normal() (axis1 x axis2) gives n back and
  // growing angles run counter-clockwise about n.
  c.axis2 = cross(n, c.axis1);
  return c;
}

// Catmull-Rom through the points, uniform, ends continued straight.
void spline_at(const std::vector<Vec3>& p, double t, Vec3* point, Vec3* tangent) {
  size_t n = p.size();
  if (n == 0) {
    if (point) *point = {};
    if (tangent) *tangent = {};
    return;
  }
  if (n == 1) {
    if (point) *point = p[0];
    if (tangent) *tangent = {};
    return;
  }
  // Maps t onto [0, n - 1] and picks span i. The clamp to n - 2 makes t = 1 use the last span with
  // u = 1 instead of indexing past the end. For example, with n = 4 and t = 0.5, s = 1.5, i = 1
  // and u = 0.5, which lands halfway between p[1] and p[2].
  double s = std::clamp(t, 0.0, 1.0) * static_cast<double>(n - 1);
  size_t i = std::min(static_cast<size_t>(s), n - 2);
  double u = s - static_cast<double>(i);
  Vec3 p1 = p[i], p2 = p[i + 1];
  // At either end a phantom point is mirrored through the end point, so the curve leaves the end
  // heading straight toward (or from) its neighbour.
  Vec3 p0 = i > 0 ? p[i - 1] : 2.0 * p1 - p2;
  Vec3 p3 = i + 2 < n ? p[i + 2] : 2.0 * p2 - p1;
  Vec3 c1 = -1.0 * p0 + p2;
  Vec3 c2 = 2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3;
  Vec3 c3 = -1.0 * p0 + 3.0 * p1 - 3.0 * p2 + p3;
  if (point) *point = 0.5 * (2.0 * p1 + u * c1 + (u * u) * c2 + (u * u * u) * c3);
  // This is the derivative of the point polynomial in u, times ds/dt = n - 1 from the mapping
  // above.
  if (tangent) *tangent = (0.5 * static_cast<double>(n - 1)) * (c1 + (2 * u) * c2 + (3 * u * u) * c3);
}

// The B-spline's parameter at t in [0, 1].
double bspline_parameter(const Curve& c, double t) {
  // Maps t linearly onto the valid parameter range [a, b], so t = 0 and t = 1 evaluate the curve's
  // two ends.
  const double a = bspline_start(c.degree, c.knots), b = bspline_end(c.degree, c.poles.size(), c.knots);
  return a + std::clamp(t, 0.0, 1.0) * (b - a);
}

// The number of knot spans of a B-spline that are not empty.
int bspline_spans(const Curve& c) {
  // Counts the spans between knots[degree] and knots[poles] that have length. For example, with
  // degree 2, 4 poles and knots {0,0,0,1,2,2,2}, i = 2 and 3 both count, giving 2. The result is
  // at least 1, so sampled never divides by zero.
  int spans = 0;
  for (size_t i = static_cast<size_t>(c.degree); i < c.poles.size(); ++i)
    if (c.knots[i] < c.knots[i + 1]) ++spans;
  return std::max(1, spans);
}

// n + 1 points at even steps of t.
std::vector<Vec3> sampled(const Curve& c, int n) {
  std::vector<Vec3> out;
  out.reserve(static_cast<size_t>(n) + 1);
  // n must be at least 1; every caller makes sure of that.
  for (int i = 0; i <= n; ++i) out.push_back(c.point(static_cast<double>(i) / n));
  return out;
}

}  // namespace

Vec3 Curve::point(double t) const {
  switch (kind) {
    case CurveKind::kLine:
      return from + t * (to - from);
    case CurveKind::kArc:
    case CurveKind::kCircle: {
      // The angle moves linearly with t, so equal steps of t give equal arc lengths.
      double a = start_angle + t * (end_angle - start_angle);
      return center + radius * (std::cos(a) * axis1 + std::sin(a) * axis2);
    }
    case CurveKind::kEllipse: {
      double a = start_angle + t * (end_angle - start_angle);
      return center + (radius * std::cos(a)) * axis1 + (minor_radius * std::sin(a)) * axis2;
    }
    case CurveKind::kSpline: {
      Vec3 p;
      spline_at(points, t, &p, nullptr);
      return p;
    }
    case CurveKind::kBspline: {
      Vec3 p;
      bspline_curve_at(degree, poles, knots, weights, bspline_parameter(*this, t), &p, nullptr);
      return p;
    }
  }
  // This is reached only for a kind outside the enumeration.
  return {};
}

// The result is the derivative with respect to t, not to the angle or knot parameter, so its
// length scales with the curve's size.
Vec3 Curve::tangent(double t) const {
  switch (kind) {
    case CurveKind::kLine:
      return to - from;
    case CurveKind::kArc:
    case CurveKind::kCircle: {
      double sweep = end_angle - start_angle;
      double a = start_angle + t * sweep;
      // The chain rule multiplies by sweep because the angle is start_angle + t * sweep.
      return (radius * sweep) * (-std::sin(a) * axis1 + std::cos(a) * axis2);
    }
    case CurveKind::kEllipse: {
      double sweep = end_angle - start_angle;
      double a = start_angle + t * sweep;
      return sweep * ((-radius * std::sin(a)) * axis1 + (minor_radius * std::cos(a)) * axis2);
    }
    case CurveKind::kSpline: {
      Vec3 d;
      spline_at(points, t, nullptr, &d);
      return d;
    }
    case CurveKind::kBspline: {
      Vec3 d;
      bspline_curve_at(degree, poles, knots, weights, bspline_parameter(*this, t), nullptr, &d);
      // Scales by b - a because the knot parameter is a + t * (b - a).
      return (bspline_end(degree, poles.size(), knots) - bspline_start(degree, knots)) * d;
    }
  }
  return {};
}

std::vector<Vec3> Curve::tessellate() const {
  int segments = 1;
  switch (kind) {
    case CurveKind::kLine:
      segments = 1;
      break;
    case CurveKind::kArc:
    case CurveKind::kCircle:
    case CurveKind::kEllipse:
      // One segment for every 15 degrees, at least two.
      segments = std::max(2, static_cast<int>(std::ceil((end_angle - start_angle) / (kPi / 12) - 1e-9)));
      break;
    case CurveKind::kSpline:
      // Six segments a span between consecutive points; zero or one point gives a single segment.
      segments = points.size() < 2 ? 1 : 6 * static_cast<int>(points.size() - 1);
      break;
    case CurveKind::kBspline:
      // Straight between the poles of a curve of degree 1, else six
      // segments a span, at most 4096.
      segments = std::min(4096, bspline_spans(*this) * (degree == 1 ? 1 : 6));
      break;
  }
  std::vector<Vec3> out = sampled(*this, segments);
  // The ends exactly as given, without rounding from the evaluation.
  if (kind == CurveKind::kLine) out.back() = to;
  if (kind == CurveKind::kSpline && !points.empty()) out.front() = points.front(), out.back() = points.back();
  return out;
}

std::vector<Vec3> Curve::fine() const {
  int n = 1;
  if (kind == CurveKind::kArc || kind == CurveKind::kCircle || kind == CurveKind::kEllipse)
    n = std::max(8, static_cast<int>(std::ceil((end_angle - start_angle) / (kPi / 60))));
  // Sixteen segments a span, or one for degree 1, capped at 65536.
  if (kind == CurveKind::kBspline) n = std::min(65536, bspline_spans(*this) * (degree == 1 ? 1 : 16));
  if (kind == CurveKind::kSpline) {
    // Sixteen points a span; a long spline fewer, down to one a span.
    const int spans = static_cast<int>(points.size()) - 1;
    // For example, 8192 spans get 65536 / 8192 = 8 points each. 100000 spans get max(1, 0) = 1
    // each, so the total can exceed 65536 here.
    n = std::max(1, spans * (spans > 4096 ? std::max(1, 65536 / spans) : 16));
  }
  return sampled(*this, n);
}

namespace {

// Distances within this agree: 1e-6 of the size (at least 1e-6), or the
// model's tolerance when that is larger.
double agreement(double size, double tolerance) { return std::max(1e-6 * std::max(1.0, size), tolerance); }

}  // namespace

bool make_arc(const Vec3& center, const Vec3& from, const Vec3& to, const Vec3& normal, Curve* arc,
              std::string* why, double model_tolerance) {
  // The comma expression sets *why and then returns false; each check below follows the same
  // pattern.
  if (length(normal) < 1e-12) return *why = "the normal has no length", false;
  Vec3 n = unit(normal);
  Vec3 r1 = from - center, r2 = to - center;
  double radius = length(r1);
  double tolerance = agreement(radius, model_tolerance);
  if (radius < 1e-9) return *why = "the start point is the centre", false;
  if (std::fabs(length(r2) - radius) > tolerance)
    return *why = "the start and end points are at different distances from the centre (" + num(radius) +
                  " and " + num(length(r2)) + ")",
           false;
  if (std::fabs(dot(r1, n)) > tolerance || std::fabs(dot(r2, n)) > tolerance)
    return *why = "the points do not lie in the plane through the centre across the normal", false;
  // Two coincident points give no defined sweep, so a full turn must be built with make_circle.
  if (length(r2 - r1) < tolerance)
    return *why = "the start and end points are the same (use a circle)", false;
  Curve c = round_curve(CurveKind::kArc, center, radius, n);
  // Both angles are measured in the axis1/axis2 frame, and the start angle is wrapped into [0, 2
  // pi).
  c.start_angle = wrap_angle(std::atan2(dot(r1, c.axis2), dot(r1, c.axis1)));
  double end = std::atan2(dot(r2, c.axis2), dot(r2, c.axis1));
  // Wrapping the difference always gives the counter-clockwise sweep: a start at 0 and an end at
  // -pi/2 give 3 pi/2.
  double sweep = wrap_angle(end - c.start_angle);
  // A sweep that wraps to (nearly) zero is taken as a full turn, so end_angle stays above
  // start_angle.
  if (sweep < 1e-12) sweep = 2 * kPi;
  c.end_angle = c.start_angle + sweep;
  *arc = c;
  return true;
}

bool make_circle(const Vec3& center, double radius, const Vec3& normal, const Vec3* from, Curve* circle,
                 std::string* why, double model_tolerance) {
  if (length(normal) < 1e-12) return *why = "the normal has no length", false;
  // Written as a negated comparison so that NaN is refused along with zero and negatives.
  if (!(radius > 0)) return *why = "the radius must be above 0", false;
  Curve c = round_curve(CurveKind::kCircle, center, radius, unit(normal));
  c.start_angle = 0;
  if (from != nullptr) {
    const Vec3 r = *from - center;
    const double tolerance = agreement(radius, model_tolerance);
    if (std::fabs(length(r) - radius) > tolerance)
      return *why = "the start point lies " + num(length(r)) + " from the centre, not at the radius " +
                    num(radius),
             false;
    // cross(axis1, axis2) is the unit normal, so this measures how far the start point sits off
    // the plane.
    if (std::fabs(dot(r, cross(c.axis1, c.axis2))) > tolerance)
      return *why = "the start point does not lie in the plane through the centre across the normal", false;
    // The circle begins at from, and end_angle adds one full turn to this start angle.
    c.start_angle = wrap_angle(std::atan2(dot(r, c.axis2), dot(r, c.axis1)));
  }
  c.end_angle = c.start_angle + 2 * kPi;
  *circle = c;
  return true;
}

bool make_ellipse(const Vec3& center, const Vec3& normal, const Vec3& major_axis, double major_radius,
                  double minor_radius, double start_angle, double end_angle, Curve* ellipse, std::string* why,
                  double model_tolerance) {
  if (length(normal) < 1e-12) return *why = "the normal has no length", false;
  if (length(major_axis) < 1e-12) return *why = "the major axis has no length", false;
  const Vec3 n = unit(normal), x = unit(major_axis);
  // The axis is compared as unit vectors against a fixed 1e-6, not against the model tolerance.
  if (std::fabs(dot(n, x)) > 1e-6) return *why = "the major axis does not lie across the normal", false;
  if (!(minor_radius > 0)) return *why = "the minor radius must be above 0", false;
  // The minor radius may exceed the major radius by the agreement distance, so nearly equal radii
  // from a file still pass.
  if (!(minor_radius <= major_radius + agreement(major_radius, model_tolerance)))
    return *why = "the minor radius " + num(minor_radius) + " is larger than the major radius " +
                  num(major_radius),
           false;
  // The angles are kept as given rather than wrapped, so values outside [0, 2 pi) are accepted.
  if (!(start_angle < end_angle) || end_angle - start_angle > 2 * kPi)
    return *why = "the angles must run upwards by at most 2 pi (from " + num(start_angle) + " to " +
                  num(end_angle) + ")",
           false;
  Curve c;
  c.kind = CurveKind::kEllipse;
  c.center = center;
  // Projecting removes the small out-of-plane part that the 1e-6 check still allows.
  c.axis1 = unit(x - dot(x, n) * n);
  c.axis2 = cross(n, c.axis1);
  c.radius = major_radius;
  c.minor_radius = minor_radius;
  c.start_angle = start_angle;
  c.end_angle = end_angle;
  *ellipse = c;
  return true;
}

bool make_bspline(int degree, std::vector<Vec3> poles, std::vector<double> knots, std::vector<double> weights,
                  Curve* curve, std::string* why) {
  *why = bspline_problem(degree, poles.size(), knots);
  if (!why->empty()) return false;
  if (!weights.empty() && weights.size() != poles.size())
    return *why = "expected one weight per pole (" + std::to_string(poles.size()) + "), found " +
                  std::to_string(weights.size()),
           false;
  for (size_t i = 0; i < weights.size(); ++i)
    if (!(weights[i] > 0)) return *why = "weight " + std::to_string(i) + " is not above 0", false;
  Curve c;
  c.kind = CurveKind::kBspline;
  c.degree = degree;
  c.poles = std::move(poles);
  c.knots = std::move(knots);
  c.weights = std::move(weights);
  *curve = std::move(c);
  return true;
}

}  // namespace tevhost
