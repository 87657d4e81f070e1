// The contour checks of Model::finish: every contour is a closed run of
// edges, each edge starting where the one before it ends (whichever way
// the edge itself runs: an edge shared by two surfaces runs opposite ways
// in their contours, and a seam appears twice in one), and every edge lies
// on the contour's surface. Ends closer than the model's tolerance meet.
#include <cmath>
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
                        num(std::min(forwards, backwards)) + " away";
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
    std::string why =
        list.size() == 1
            ? m.edges[list[0]].name + " alone does not close the contour: its ends lie " + num(gap) + " apart"
            : "the contour does not close: " + m.edges[list[last]].name + " ends " + num(gap) +
                  " away from where " + m.edges[list[0]].name + " starts";
    return {last, why};
  }
  return {};
}

// Points of the edge that settle whether it lies on a plane or a
// cylinder: a line's ends, four points of a circle's arc (three of them
// fix its plane), the points a spline runs through (it is made of
// weighted sums of them).
std::vector<Vec3> probe_points(const Curve& c) {
  switch (c.kind) {
    case CurveKind::kLine:
      return {c.from, c.to};
    case CurveKind::kArc:
    case CurveKind::kCircle:
      return {c.point(0), c.point(1.0 / 3), c.point(2.0 / 3), c.point(1)};
    case CurveKind::kSpline:
      return c.points;
  }
  return {};
}

// How far the point lies off the surface; extrusions are not checked.
double off_surface(const Surface& s, const Vec3& p) {
  switch (s.kind) {
    case SurfaceKind::kPlane:
      return std::fabs(dot(p - s.origin, s.normal));
    case SurfaceKind::kCylinder: {
      Vec3 r = p - s.origin;
      return std::fabs(length(r - dot(r, s.normal) * s.normal) - s.radius);
    }
    case SurfaceKind::kExtrusion:
      break;
  }
  return 0;
}

}  // namespace

bool Model::check_contours(ModelFault* fault) const {
  for (size_t si = 0; si < surfaces.size(); ++si) {
    const Surface& s = surfaces[si];
    for (size_t ci = 0; ci < s.contours.size(); ++ci) {
      const Contour& c = contours[s.contours[ci]];
      for (size_t k = 0; k < c.edges.size(); ++k) {
        const Edge& e = edges[c.edges[k]];
        double worst = 0;
        for (const Vec3& p : probe_points(e.curve)) worst = std::max(worst, off_surface(s, p));
        if (worst > tolerance) {
          const char* what = s.kind == SurfaceKind::kPlane ? "plane" : "cylinder";
          *fault = {e.name + " leaves the " + what + " of " + s.name + ": a point of it lies " + num(worst) +
                        " off the " + what,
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
