/*
 * Turns a model's surfaces into flat picture faces and answers whether a point of one is covered.
 * draw_faces joins each surface's contour edges into loops and flattens them with the view. From a
 * mesh it takes the triangles turned to the viewer as regions grouped by shade, and it falls back
 * to the contours for faces with no mesh or with none turned. order_faces then puts faces turned
 * away first and sorts by depth order. Region tests points by counting crossings over segments
 * bucketed into rows. Cover buckets face boxes into a grid to find faces drawn later that contain
 * a point.
 */
#include "view/picture_faces.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>

namespace tevhost::picture {

Point2 flat(const View& v, const Vec3& p) { return {v.x(p), v.y(p)}; }

Loop flat(const View& v, const std::vector<Vec3>& points) {
  Loop out;
  out.reserve(std::min<size_t>(points.size(), 4096));
  for (size_t i = 0; i < points.size(); ++i) {
    Point2 q = flat(v, points[i]);
    // A point closer than kMerge to the last kept one is dropped, except the final point, which is
    // always kept.
    if (!out.empty() && i + 1 < points.size() && std::hypot(q.x - out.back().x, q.y - out.back().y) < kMerge)
      continue;
    out.push_back(q);
  }
  return out;
}

namespace {

double segment_distance(Point2 p, Point2 a, Point2 b) {
  // Distance to the nearest point of the segment: t is clamped to [0, 1], and a zero-length
  // segment measures to a. For p=(1,1), a=(0,0), b=(2,0): t=0.5, distance 1.
  double dx = b.x - a.x, dy = b.y - a.y;
  double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
  double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return std::sqrt(ex * ex + ey * ey);
}

// Loops of fewer points cover nothing.
constexpr size_t kLoopPoints = 3;
// Rows of a region's segments: about this many segments a row.
constexpr size_t kSegmentsPerRow = 16;

}  // namespace

Region::Region(std::vector<Loop> loops, bool nonzero) : nonzero_(nonzero) {
  // Loops of fewer than three points are dropped.
  for (Loop& loop : loops)
    if (loop.size() >= kLoopPoints) loops_.push_back(std::move(loop));
  size_t segments = 0;
  for (const Loop& loop : loops_) {
    segments += loop.size();
    for (Point2 p : loop) box_.add(p);
  }
  if (box_.empty()) return;
  // About one row per 16 segments, at least 1 and at most 4096: 100 segments make 6 rows.
  const size_t rows = std::max<size_t>(1, std::min<size_t>(4096, segments / kSegmentsPerRow));
  // The floor keeps a box of zero height from dividing by zero.
  row_height_ = std::max(1e-9, (box_.y1 - box_.y0) / static_cast<double>(rows));
  rows_.resize(rows);
  auto row_of = [&](double y) {
    // y is clamped into the first and last rows, so a point just outside the box still lands in a
    // row.
    return std::min(rows - 1, static_cast<size_t>(std::max(0.0, (y - box_.y0) / row_height_)));
  };
  for (const Loop& loop : loops_)
    for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
      const Segment s{loop[j], loop[i]};
      const size_t r0 = row_of(std::min(s.a.y, s.b.y)), r1 = row_of(std::max(s.a.y, s.b.y));
      // A segment goes into every row its y span touches, so contains needs to scan only one row.
      for (size_t r = r0; r <= r1; ++r) rows_[r].push_back(s);
    }
}

const std::vector<Region::Segment>& Region::row(double y) const {
  // Needs a non-empty region: rows_ stays empty when the box is empty, and contains checks that
  // first.
  const size_t r =
      std::min(rows_.size() - 1, static_cast<size_t>(std::max(0.0, (y - box_.y0) / row_height_)));
  return rows_[r];
}

bool Region::contains(Point2 p) const {
  // A point outside the box is out without any segments being scanned.
  if (loops_.empty() || !box_.holds(p)) return false;
  int winding = 0;
  bool in = false;
  for (const Segment& s : row(p.y)) {
    // The segment from a to b crosses the line through p to its right.
    const Point2 a = s.b, b = s.a;  // loop[i], loop[j]
    // The half-open y test counts a vertex the ray passes through once and skips horizontal
    // segments, so the division never has b.y equal to a.y.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
      in = !in;
      // Crossings in opposite directions cancel, so a hole that runs the other way gives 0 under
      // nonzero; the even-odd flag only counts crossings.
      winding += b.y > a.y ? 1 : -1;
    }
  }
  return nonzero_ ? winding != 0 : in;
}

double Region::distance_to_edge(Point2 p) const {
  // Every segment is measured, not one row, because the nearest edge may lie in any row. An empty
  // region gives 1e300.
  double best = 1e300;
  for (const Loop& loop : loops_)
    for (size_t k = 0, m = loop.size() - 1; k < loop.size(); m = k++)
      best = std::min(best, segment_distance(p, loop[m], loop[k]));
  return best;
}

double Region::area() const {
  // One shoelace sum over all loops, so loops in opposite directions subtract: an outer square of
  // area 4 with a unit hole run the other way gives 3.
  double twice = 0;
  for (const Loop& loop : loops_)
    for (size_t k = 0, m = loop.size() - 1; k < loop.size(); m = k++)
      twice += loop[m].x * loop[k].y - loop[k].x * loop[m].y;
  return std::fabs(twice) / 2;
}

// Light from one fixed direction, floored at 0, so faces turned from it get no negative shade.
double lighting(const Vec3& normal) { return std::max(0.0, dot(normal, unit(Vec3{-0.3, -0.5, 1.0}))); }

bool faces_at(const Model& m, const Surface& s, const Vec3& p, const Vec3& d) {
  // Normal against d with a small tolerance, so points seen edge-on do not count. Cylinders use
  // the radial direction, flipped when inward. Cones, spheres and tori evaluate the normal at p's
  // parameters. Extrusions and B-splines count as facing.
  switch (s.kind) {
    case SurfaceKind::kPlane:
      return dot(s.normal, d) > 1e-9;
    case SurfaceKind::kCylinder: {
      Vec3 r = p - s.origin;
      Vec3 radial = unit(r - dot(r, s.normal) * s.normal);
      return dot(s.inward ? -1.0 * radial : radial, d) > 1e-9;
    }
    case SurfaceKind::kCone:
    case SurfaceKind::kSphere:
    case SurfaceKind::kTorus: {
      const std::array<double, 2> uv = parameters_of(s, p);
      return dot(m.evaluate(s, uv[0], uv[1]).normal, d) > 1e-9;
    }
    case SurfaceKind::kExtrusion:
    case SurfaceKind::kBspline:
      break;
  }
  return true;
}

namespace {

// Whether any part of a surface without a mesh faces the viewer: its
// normal at the points of its contours (a curved face may turn partly
// away), or over its parameters.
bool turned_to(const Model& m, const Surface& s, const std::vector<std::vector<Vec3>>& loops, const Vec3& d) {
  // Planes take one test, curved kinds test each contour point, extrusions take 33 samples along u
  // at v 0, and B-splines a 9 by 9 grid over their knot range.
  switch (s.kind) {
    case SurfaceKind::kPlane:
      return dot(s.normal, d) > 1e-9;
    case SurfaceKind::kCylinder:
    case SurfaceKind::kCone:
    case SurfaceKind::kSphere:
    case SurfaceKind::kTorus:
      for (const std::vector<Vec3>& loop : loops)
        for (const Vec3& p : loop)
          if (faces_at(m, s, p, d)) return true;
      return false;
    case SurfaceKind::kExtrusion:
      for (int k = 0; k <= 32; ++k)
        if (dot(m.evaluate(s, k / 32.0, 0).normal, d) > 1e-9) return true;
      return false;
    case SurfaceKind::kBspline: {
      const BsplineNet& n = s.net;
      const double u0 = bspline_start(n.degree_u, n.knots_u), u1 = bspline_end(n.degree_u, n.nu, n.knots_u);
      const double v0 = bspline_start(n.degree_v, n.knots_v), v1 = bspline_end(n.degree_v, n.nv, n.knots_v);
      for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j)
          if (dot(m.evaluate(s, u0 + (u1 - u0) * i / 8, v0 + (v1 - v0) * j / 8).normal, d) > 1e-9)
            return true;
      return false;
    }
  }
  return false;
}

// A contour as one closed run of points: each edge turned to continue
// from where the one before ended.
std::vector<Vec3> loop_points(const Contour& contour, const std::vector<std::vector<Vec3>>& edge_points) {
  std::vector<Vec3> out;
  const std::vector<int>& edges = contour.edges;
  auto distance = [](const Vec3& a, const Vec3& b) { return length(a - b); };
  // Edges with no points are skipped. The first edge is reversed when its start lies nearer either
  // end of the second edge than its end does.
  for (size_t k = 0; k < edges.size(); ++k) {
    std::vector<Vec3> p = edge_points[edges[k]];
    if (p.empty()) continue;
    if (out.empty()) {
      if (edges.size() > 1 && !edge_points[edges[1]].empty()) {
        const std::vector<Vec3>& next = edge_points[edges[1]];
        double to_end = std::min(distance(p.back(), next.front()), distance(p.back(), next.back()));
        double to_start = std::min(distance(p.front(), next.front()), distance(p.front(), next.back()));
        if (to_start < to_end) std::reverse(p.begin(), p.end());
      }
      out = std::move(p);
      continue;
    }
    // Each later edge is reversed when its end lies nearer the run's end; its first point is
    // dropped when it is within 1e-9 of the run's end.
    if (distance(out.back(), p.back()) < distance(out.back(), p.front())) std::reverse(p.begin(), p.end());
    out.insert(out.end(), p.begin() + (distance(out.back(), p.front()) < 1e-9 ? 1 : 0), p.end());
  }
  return out;
}

// The outline of a set of triangles (corners by point, each point once):
// the loops of their sides that no other triangle of the set shares, each
// running the way its triangle does.
std::vector<std::vector<int>> outline(const std::vector<std::array<int, 3>>& triangles) {
  auto key = [](int a, int b) {
    // A directed side as 64 bits, a in the high half and b in the low, so (a, b) and (b, a) get
    // different keys.
    return (static_cast<std::uint64_t>(a) << 32) | static_cast<std::uint32_t>(b);
  };
  std::unordered_map<std::uint64_t, int> sides;
  sides.reserve(triangles.size() * 3);
  for (const auto& t : triangles)
    for (int k = 0; k < 3; ++k) ++sides[key(t[k], t[(k + 1) % 3])];
  // A side run both ways is inside the set; the ones left are the outline.
  std::map<int, std::vector<int>> next;
  for (const auto& t : triangles)
    for (int k = 0; k < 3; ++k) {
      const int a = t[k], b = t[(k + 1) % 3];
      int& ahead = sides[key(a, b)];
      // A side already used up as another's partner has count 0 and is skipped. Otherwise it
      // cancels one unused side run the other way, or, with no partner, becomes an outline step
      // from a to b.
      if (ahead == 0) continue;
      --ahead;
      auto back = sides.find(key(b, a));
      if (back != sides.end() && back->second > 0)
        --back->second;
      else
        next[a].push_back(b);
    }
  std::vector<std::vector<int>> loops;
  for (auto& [start, outs] : next)
    while (!outs.empty()) {
      std::vector<int> loop{start};
      int at = outs.back();
      outs.pop_back();
      while (at != start) {
        loop.push_back(at);
        std::vector<int>& from = next[at];
        if (from.empty()) break;  // cannot happen for a closed outline
        const int to = from.back();
        from.pop_back();
        at = to;
      }
      loops.push_back(std::move(loop));
    }
  return loops;
}

// The regions of a mesh that turn to the viewer, by shade, and all of
// them together.
void mesh_regions(const View& v, const Mesh& mesh, FaceDraw* f) {
  // Points by position, once: a mesher repeats the points of a seam.
  std::map<Vec3, int> index;
  // same maps each mesh point to the index of the first point at its position.
  std::vector<int> same(mesh.points.size());
  std::vector<Vec3> points;
  for (size_t i = 0; i < mesh.points.size(); ++i) {
    auto [it, added] = index.emplace(mesh.points[i], static_cast<int>(points.size()));
    if (added) points.push_back(mesh.points[i]);
    same[i] = it->second;
  }
  // Shades in steps of 1/32 of the light.
  constexpr int kSteps = 32;
  std::map<int, std::vector<std::array<int, 3>>> by_shade;
  std::vector<std::array<int, 3>> all;
  for (const std::array<int, 3>& t : mesh.triangles) {
    // Triangles with a negative corner, or with two corners at one position, are skipped.
    if (t[0] < 0 || t[1] < 0 || t[2] < 0) continue;
    const std::array<int, 3> c{same[t[0]], same[t[1]], same[t[2]]};
    if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) continue;
    const Vec3 n = cross(points[c[1]] - points[c[0]], points[c[2]] - points[c[0]]);
    if (!(dot(n, v.d) > 0)) continue;  // turned away, or seen edge-on
    // Lighting of 0.5 gives step 16, so triangles lit almost alike share one shade region.
    by_shade[static_cast<int>(std::lround(lighting(unit(n)) * kSteps))].push_back(c);
    all.push_back(c);
  }
  auto region = [&](const std::vector<std::array<int, 3>>& triangles) {
    std::vector<Loop> loops;
    for (const std::vector<int>& corners : outline(triangles)) {
      std::vector<Vec3> loop;
      loop.reserve(corners.size());
      for (int c : corners) loop.push_back(points[c]);
      loops.push_back(flat(v, loop));
    }
    // Outline loops run the way their triangles do, so nonzero winding fills them and leaves their
    // holes out.
    return Region(std::move(loops), true);
  };
  for (const auto& [step, triangles] : by_shade) {
    Region r = region(triangles);
    // The step returns as a fraction, so 16 gives 0.5. Shades whose outline gave no loops are left
    // out.
    if (!r.loops().empty()) f->shades.push_back({static_cast<double>(step) / kSteps, std::move(r)});
  }
  f->region = region(all);
  // front holds only when some triangle turned to the viewer left an outline.
  f->front = !f->region.loops().empty();
}

// The drawing order (see draw_faces).
void order_faces(const Model& m, std::vector<FaceDraw>* faces) {
  // draw_faces makes one FaceDraw per surface, so every entry of `of` is filled before it is read.
  std::vector<const FaceDraw*> of(m.surfaces.size(), nullptr);
  for (const FaceDraw& f : *faces) of[f.surface] = &f;
  auto concave = [&](const Surface& s) {
    return s.inward && (s.kind == SurfaceKind::kCylinder || s.kind == SurfaceKind::kCone);
  };
  std::vector<double> order(faces->size());
  for (size_t i = 0; i < faces->size(); ++i) {
    const FaceDraw& f = (*faces)[i];
    order[i] = f.order;
    const Surface& s = m.surfaces[f.surface];
    // Only a concave face turned to the viewer moves: just before its earliest front, non-concave
    // neighbour across its contours' edges. A neighbour at 10 puts it at 10 - 1.1e-8.
    if (!f.front || !concave(s)) continue;
    double first = 1e300;
    for (int c : s.contours)
      for (int e : m.contours[c].edges)
        for (int n : m.edges[e].surfaces)
          if (n >= 0 && n != f.surface && of[n]->front && !concave(m.surfaces[n]))
            first = std::min(first, of[n]->order);
    if (first < 1e300) order[i] = std::min(order[i], first - 1e-9 * (1 + std::fabs(first)));
  }
  // Orders are written back only after all are computed, so moving one face does not shift
  // another's target.
  for (size_t i = 0; i < faces->size(); ++i) (*faces)[i].order = order[i];
  // A stable sort keeps surface order among equal keys.
  std::stable_sort(faces->begin(), faces->end(), [](const FaceDraw& a, const FaceDraw& b) {
    if (a.front != b.front) return !a.front;
    return a.order < b.order;
  });
}

}  // namespace

std::vector<FaceDraw> draw_faces(const Model& m, const View& v,
                                 const std::vector<std::vector<Vec3>>& edge_points) {
  std::vector<FaceDraw> faces;
  faces.reserve(m.surfaces.size());
  for (size_t i = 0; i < m.surfaces.size(); ++i) {
    const Surface& s = m.surfaces[i];
    std::vector<std::vector<Vec3>> loops;
    for (int c : s.contours) loops.push_back(loop_points(m.contours[c], edge_points));
    Surface::Eval e = m.evaluate(s, s.pick_uv[0], s.pick_uv[1]);
    FaceDraw f{static_cast<int>(i), false, !s.mesh.triangles.empty(), 0, e.xyz, e.normal, {}, {}, {}};
    Vec3 sum{};
    size_t count = 0;
    for (const std::vector<Vec3>& pts : loops) {
      for (const Vec3& p : pts) sum = sum + p, ++count;
      Loop drawn = flat(v, pts);
      if (drawn.size() >= kLoopPoints) f.loops.push_back(std::move(drawn));
    }
    // The view depth of the mean of all contour points; 0 when the face has no contour points.
    f.order = count ? v.depth((1.0 / static_cast<double>(count)) * sum) : 0;
    if (f.meshed) mesh_regions(v, s.mesh, &f);
    // Faces without a mesh, and meshed ones turned away, cover what their
    // contours enclose.
    if (!f.meshed || !f.front) {
      // A meshed face turned away keeps front false.
      if (!f.meshed) f.front = turned_to(m, s, loops, v.d);
      f.region = Region(f.loops, false);
    }
    faces.push_back(std::move(f));
  }
  order_faces(m, &faces);
  return faces;
}

Cover::Cover(const std::vector<FaceDraw>& faces) : faces_(faces) {
  for (const FaceDraw& f : faces)
    if (!f.region.box().empty()) {
      box_.add({f.region.box().x0, f.region.box().y0});
      box_.add({f.region.box().x1, f.region.box().y1});
    }
  if (box_.empty()) return;
  // Cells of about a hundredth of the picture's width.
  cell_ = std::max({1e-9, (box_.x1 - box_.x0) / 100, (box_.y1 - box_.y0) / 100});
  columns_ = static_cast<int>((box_.x1 - box_.x0) / cell_) + 1;
  rows_ = static_cast<int>((box_.y1 - box_.y0) / cell_) + 1;
  cells_.resize(static_cast<size_t>(columns_) * static_cast<size_t>(rows_));
  // Faces are visited by index, so each cell lists its faces in ascending order, which is drawing
  // order.
  for (size_t k = 0; k < faces.size(); ++k) {
    const Box& b = faces[k].region.box();
    if (b.empty()) continue;
    const int c0 = static_cast<int>((b.x0 - box_.x0) / cell_),
              c1 = static_cast<int>((b.x1 - box_.x0) / cell_);
    const int r0 = static_cast<int>((b.y0 - box_.y0) / cell_),
              r1 = static_cast<int>((b.y1 - box_.y0) / cell_);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
        cells_[static_cast<size_t>(r) * columns_ + c].push_back(static_cast<int>(k));
  }
}

bool Cover::covered(size_t at, Point2 p, const std::array<int, 2>& beside) const {
  // True only when a face after `at`, other than the two surfaces in `beside`, contains p.
  if (cells_.empty() || !box_.holds(p)) return false;
  // The min keeps a point on the box's far edge in the last column or row.
  const int c = std::min(columns_ - 1, static_cast<int>((p.x - box_.x0) / cell_));
  const int r = std::min(rows_ - 1, static_cast<int>((p.y - box_.y0) / cell_));
  const std::vector<int>& cell = cells_[static_cast<size_t>(r) * columns_ + c];
  // The faces of a cell are in drawing order: those after `at` at the end.
  for (auto it = std::upper_bound(cell.begin(), cell.end(), static_cast<int>(at)); it != cell.end(); ++it) {
    const FaceDraw& f = faces_[static_cast<size_t>(*it)];
    if (f.surface != beside[0] && f.surface != beside[1] && f.region.contains(p)) return true;
  }
  return false;
}

}  // namespace tevhost::picture
