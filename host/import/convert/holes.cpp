/*
 * Groups the part's inward cylinders and cones into holes. Surfaces that share a contour edge and
 * lie on one axis are joined by union-find. A group is kept only if its cylinder walls, sampled
 * from mesh points and edge polylines, wrap more than half a turn round the first cylinder's axis.
 * A group with no cylinder is never a hole.
 */
#include "convert/holes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "part/vec3.h"

namespace tevimport {

namespace {

// The axis of an inner cylinder or cone.
struct Bore {
  Vec3 origin, axis, x_axis;
  double radius;
  bool cylinder;
};

std::optional<Bore> bore_of(const SurfaceGeometry& g) {
  if (const auto* c = std::get_if<Cylinder>(&g); c && c->inward)
    return Bore{c->origin, c->axis, c->x_axis, c->radius, true};
  if (const auto* c = std::get_if<Cone>(&g); c && c->inward)
    return Bore{c->origin, c->axis, c->x_axis, c->radius, false};
  return std::nullopt;
}

bool coaxial(const Bore& a, const Bore& b, double tolerance) {
  // The axes must be parallel or opposite to within 1e-9 on the dot product.
  if (std::fabs(dot(a.axis, b.axis)) < 1 - 1e-9) return false;
  const Vec3 d = b.origin - a.origin;
  const double off_axis = norm(d - dot(d, a.axis) * a.axis);
  // This is the distance of b's origin from a's axis line, allowed up to the tolerance or a
  // millionth of the larger radius.
  return off_axis <= std::max(tolerance, 1e-6 * std::max(a.radius, b.radius));
}

struct UnionFind {
  std::vector<int> parent;
  explicit UnionFind(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
  int find(int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  }
  void join(int a, int b) {
    a = find(a), b = find(b);
    // The lower index becomes the root, so each group's root is its first surface, the key of
    // members below.
    if (a != b) parent[std::max(a, b)] = std::min(a, b);
  }
};

// How far round the axis the points reach, in radians: a full turn less the
// widest gap between them.
double turn_covered(const std::vector<Vec3>& points, const Bore& bore) {
  const Vec3 y_axis = cross(bore.axis, bore.x_axis);
  std::vector<double> angles;
  angles.reserve(points.size());
  for (const Vec3& p : points) {
    const Vec3 d = p - bore.origin;
    angles.push_back(std::atan2(dot(d, y_axis), dot(d, bore.x_axis)));
  }
  if (angles.size() < 2) return 0;
  std::sort(angles.begin(), angles.end());
  // For angles -3, 0 and 3, the gap across ±π is about 0.283 and the inner gaps are 3. The widest
  // gap is 3, so about 3.283 radians are covered.
  double gap = angles.front() + 2 * M_PI - angles.back();
  for (std::size_t i = 1; i < angles.size(); ++i) gap = std::max(gap, angles[i] - angles[i - 1]);
  return 2 * M_PI - gap;
}

}  // namespace

std::vector<std::vector<int>> find_holes(const Part& part) {
  const int n = static_cast<int>(part.surfaces.size());
  std::vector<std::optional<Bore>> bores(n);
  for (int i = 0; i < n; ++i) bores[i] = bore_of(part.surfaces[i].geometry);

  // Inner faces that share an edge and an axis belong to one hole.
  std::map<int, std::vector<int>> faces_of_edge;
  for (int i = 0; i < n; ++i) {
    if (!bores[i]) continue;
    for (const auto& contour : part.surfaces[i].contours) {
      for (int e : contour) {
        auto& faces = faces_of_edge[e];
        // Surfaces are visited in ascending order, so comparing with the last entry lists each
        // surface once per edge.
        if (faces.empty() || faces.back() != i) faces.push_back(i);
      }
    }
  }
  UnionFind groups(n);
  for (const auto& [edge, faces] : faces_of_edge) {
    for (std::size_t k = 1; k < faces.size(); ++k) {
      // Each sharer is compared only with the edge's first surface.
      if (faces[k] != faces[0] && coaxial(*bores[faces[0]], *bores[faces[k]], part.tolerance))
        groups.join(faces[0], faces[k]);
    }
  }

  std::map<int, std::vector<int>> members;  // by the group's first surface
  for (int i = 0; i < n; ++i) {
    if (bores[i]) members[groups.find(i)].push_back(i);
  }
  std::vector<std::vector<int>> holes;
  for (auto& [first, faces] : members) {
    // The walls (the cylinders) say how far the hole wraps round.
    std::vector<Vec3> wall;
    const Bore* axis = nullptr;
    for (int i : faces) {
      if (!bores[i]->cylinder) continue;
      if (!axis) axis = &*bores[i];
      const Surface& s = part.surfaces[i];
      wall.insert(wall.end(), s.mesh.points.begin(), s.mesh.points.end());
      for (const auto& contour : s.contours) {
        for (int e : contour) {
          const auto& t = part.edges[e].tessellation;
          wall.insert(wall.end(), t.begin(), t.end());
        }
      }
    }
    // The wall must cover more than π + 0.05 radians; a half turn or less is not a hole.
    if (axis && turn_covered(wall, *axis) > M_PI + 0.05) holes.push_back(std::move(faces));
  }
  return holes;
}

}  // namespace tevimport
