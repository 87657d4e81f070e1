// The contour checks of Model::finish: every contour is a closed run of
// edges, each edge starting where the one before it ends (whichever way
// the edge itself runs: an edge shared by two surfaces runs opposite ways
// in their contours, and a seam appears twice in one), and every edge lies
// on the contour's surface. Ends closer than the model's tolerance meet.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/text_util.h"
#include "model/model.h"

namespace tevhost {

namespace {

struct Ends {
  Vec3 start, end;
};

Ends ends_of(const Edge& e) { return {e.curve.point(0), e.curve.point(1)}; }

double distance(const Vec3& a, const Vec3& b) { return length(a - b); }

// A distance found above the model's tolerance, never shown as "0": where
// six decimals cannot tell it from 0, with the digits that can, and the
// tolerance it exceeds ("3.2e-08 (above the tolerance 1e-08)").
std::string gap_text(double gap, double tolerance) {
  const std::string shown = num(gap);
  if (shown != "0") return shown;
  char text[96];
  std::snprintf(text, sizeof text, "%.2g (above the tolerance %.2g)", gap, tolerance);
  return text;
}

// Where a walk along a contour stopped: the place of the edge that does
// not fit (-1: none) and why.
struct Stop {
  int position = -1;
  std::string why;
};

// Walks the contour with its first edge run forwards or backwards.
Stop walk(const Model& m, const Contour& c, bool first_reversed) {
  const std::vector<int>& list = c.edges;
  Ends first = ends_of(m.edges[list[0]]);
  if (first_reversed) std::swap(first.start, first.end);
  const Vec3 start = first.start;
  Vec3 at = first.end;
  for (size_t k = 1; k < list.size(); ++k) {
    const Edge& e = m.edges[list[k]];
    Ends ends = ends_of(e);
    double forwards = distance(ends.start, at), backwards = distance(ends.end, at);
    if (forwards <= m.tolerance) {
      at = ends.end;
    } else if (backwards <= m.tolerance) {
      at = ends.start;
    } else {
      const Edge& before = m.edges[list[k - 1]];
      std::string why = e.name + " does not connect to " + before.name + " before it: the nearest end lies " +
                        gap_text(std::min(forwards, backwards), m.tolerance) + " away";
      // An edge further on that does connect: the list is out of order.
      for (size_t j = k + 1; j < list.size(); ++j) {
        Ends other = ends_of(m.edges[list[j]]);
        if (distance(other.start, at) <= m.tolerance || distance(other.end, at) <= m.tolerance) {
          why += " (" + m.edges[list[j]].name + " does: the edges are out of order)";
          break;
        }
      }
      return {static_cast<int>(k), why};
    }
  }
  double gap = distance(at, start);
  if (gap > m.tolerance) {
    const int last = static_cast<int>(list.size()) - 1;
    std::string why = list.size() == 1
                          ? m.edges[list[0]].name + " alone does not close the contour: its ends lie " +
                                gap_text(gap, m.tolerance) + " apart"
                          : "the contour does not close: " + m.edges[list[last]].name + " ends " +
                                gap_text(gap, m.tolerance) + " away from where " + m.edges[list[0]].name +
                                " starts";
    return {last, why};
  }
  return {};
}

// Points of the edge that settle whether it lies on a plane: a line's
// ends, four points of a circle's arc or an ellipse's (three of them fix
// its plane), the points a spline runs through (it is made of weighted
// sums of them). Of a B-spline, points along it, two a pole at most 64:
// its poles may stray further from a surface than the curve does.
std::vector<Vec3> probe_points(const Curve& c) {
  switch (c.kind) {
    case CurveKind::kLine:
      return {c.from, c.to};
    case CurveKind::kArc:
    case CurveKind::kCircle:
    case CurveKind::kEllipse:
      return {c.point(0), c.point(1.0 / 3), c.point(2.0 / 3), c.point(1)};
    case CurveKind::kSpline:
      return c.points;
    case CurveKind::kBspline: {
      const int n = static_cast<int>(std::min<size_t>(64, 2 * c.poles.size()));
      std::vector<Vec3> out;
      for (int i = 0; i <= n; ++i) out.push_back(c.point(static_cast<double>(i) / n));
      return out;
    }
  }
  return {};
}

// How far the point lies off the surface; extrusions and B-splines are
// not checked. For a cone and a torus, whose two halves about the axis
// meet in the plane through it, the distance to the nearer half.
double off_surface(const Surface& s, const Vec3& p) {
  const Vec3 r = p - s.origin;
  const double h = dot(r, s.normal);
  const double across = length(r - h * s.normal);
  switch (s.kind) {
    case SurfaceKind::kPlane:
      return std::fabs(h);
    case SurfaceKind::kCylinder:
      return std::fabs(across - s.radius);
    case SurfaceKind::kCone: {
      // The lines of the cone through the axis: radius + h tan a on either
      // side of the axis.
      const double t = std::tan(s.half_angle), c = std::cos(s.half_angle);
      return std::min(std::fabs(across - s.radius - h * t), std::fabs(across + s.radius + h * t)) * c;
    }
    case SurfaceKind::kSphere:
      return std::fabs(length(r) - s.radius);
    case SurfaceKind::kTorus:
      return std::min(std::fabs(std::hypot(across - s.radius, h) - s.minor_radius),
                      std::fabs(std::hypot(across + s.radius, h) - s.minor_radius));
    case SurfaceKind::kExtrusion:
    case SurfaceKind::kBspline:
      break;
  }
  return 0;
}

}  // namespace

bool Model::check_contours(ModelFault* fault, const std::function<void(double)>& progress) const {
  for (size_t si = 0; si < surfaces.size(); ++si) {
    if (progress && si % 1024 == 1023)
      progress(static_cast<double>(si) / static_cast<double>(surfaces.size()));
    const Surface& s = surfaces[si];
    for (size_t ci = 0; ci < s.contours.size(); ++ci) {
      const Contour& c = contours[s.contours[ci]];
      for (size_t k = 0; k < c.edges.size(); ++k) {
        const Edge& e = edges[c.edges[k]];
        if (s.kind == SurfaceKind::kExtrusion || s.kind == SurfaceKind::kBspline) continue;
        double worst = 0;
        for (const Vec3& p : probe_points(e.curve)) worst = std::max(worst, off_surface(s, p));
        if (worst > tolerance) {
          const char* what = s.kind_name();
          *fault = {e.name + " leaves the " + what + " of " + s.name + ": a point of it lies " +
                        gap_text(worst, tolerance) + " off the " + what,
                    static_cast<int>(si), static_cast<int>(ci), static_cast<int>(k)};
          return false;
        }
      }
      // The first edge's way is settled by the edges after it; when one
      // way fails the other is tried, and the walk that got further tells.
      Stop forwards = walk(*this, c, false);
      if (forwards.position < 0) continue;
      Stop backwards = walk(*this, c, true);
      if (backwards.position < 0) continue;
      const Stop& stop = backwards.position > forwards.position ? backwards : forwards;
      *fault = {stop.why, static_cast<int>(si), static_cast<int>(ci), stop.position};
      return false;
    }
  }
  return true;
}

}  // namespace tevhost
