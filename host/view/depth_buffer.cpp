#include "view/depth_buffer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace tevhost::picture {

namespace {

// No buffer grows past this many cells a side, whatever the box.
constexpr int kMostCells = 4096;

// Grid corners as one number: row * (columns + 1) + column.
struct Side {
  int from, to;
};

// The points of a closed loop kept by Douglas-Peucker to within
// `tolerance`: the ends of [lo, hi] are kept, and the point between them
// farthest from their chord when it lies farther than the tolerance.
void keep_far(const Loop& loop, size_t lo, size_t hi, double tolerance, std::vector<bool>* keep) {
  if (hi <= lo + 1) return;
  const Point2 a = loop[lo], b = loop[hi % loop.size()];
  const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  size_t far = lo;
  double far_d = -1;
  for (size_t i = lo + 1; i < hi; ++i) {
    const double d = len > 0 ? std::fabs((loop[i].x - a.x) * dy - (loop[i].y - a.y) * dx) / len
                             : std::hypot(loop[i].x - a.x, loop[i].y - a.y);
    if (d > far_d) far_d = d, far = i;
  }
  if (far_d <= tolerance) return;
  (*keep)[far] = true;
  keep_far(loop, lo, far, tolerance, keep);
  keep_far(loop, far, hi, tolerance, keep);
}

// The loop smoothed to within the tolerance: from its first point round
// to the point farthest from it and back.
Loop simplified(const Loop& loop, double tolerance) {
  if (loop.size() < 4) return loop;
  size_t far = 0;
  double far_d = -1;
  for (size_t i = 1; i < loop.size(); ++i) {
    const double d = std::hypot(loop[i].x - loop[0].x, loop[i].y - loop[0].y);
    if (d > far_d) far_d = d, far = i;
  }
  std::vector<bool> keep(loop.size(), false);
  keep[0] = keep[far] = true;
  keep_far(loop, 0, far, tolerance, &keep);
  keep_far(loop, far, loop.size(), tolerance, &keep);
  Loop out;
  for (size_t i = 0; i < loop.size(); ++i)
    if (keep[i]) out.push_back(loop[i]);
  return out;
}

}  // namespace

DepthBuffer::DepthBuffer(const Box& box, double cell) : cell_(cell) {
  if (box.empty() || !(cell > 0)) return;
  x0_ = box.x0, y0_ = box.y0;
  columns_ = std::clamp(static_cast<int>(std::ceil((box.x1 - box.x0) / cell)) + 1, 1, kMostCells);
  rows_ = std::clamp(static_cast<int>(std::ceil((box.y1 - box.y0) / cell)) + 1, 1, kMostCells);
  const size_t n = static_cast<size_t>(columns_) * static_cast<size_t>(rows_);
  face_.assign(n, -1);
  depth_.assign(n, -1e300);
}

void DepthBuffer::add_triangle(const std::array<Point2, 3>& corners, const std::array<double, 3>& depths,
                               int face) {
  if (face_.empty()) return;
  // Grid coordinates: cell centres at whole numbers.
  std::array<Point2, 3> g;
  for (int k = 0; k < 3; ++k) g[k] = {(corners[k].x - x0_) / cell_ - 0.5, (corners[k].y - y0_) / cell_ - 0.5};
  const double area = (g[1].x - g[0].x) * (g[2].y - g[0].y) - (g[2].x - g[0].x) * (g[1].y - g[0].y);
  if (!(std::fabs(area) > 1e-12)) return;
  const int c0 = std::max(0, static_cast<int>(std::ceil(std::min({g[0].x, g[1].x, g[2].x}))));
  const int c1 = std::min(columns_ - 1, static_cast<int>(std::floor(std::max({g[0].x, g[1].x, g[2].x}))));
  const int r0 = std::max(0, static_cast<int>(std::ceil(std::min({g[0].y, g[1].y, g[2].y}))));
  const int r1 = std::min(rows_ - 1, static_cast<int>(std::floor(std::max({g[0].y, g[1].y, g[2].y}))));
  // Weights of the corners at a point, the signed areas opposite them.
  auto weight = [&](int k, double x, double y) {
    const Point2 &a = g[(k + 1) % 3], &b = g[(k + 2) % 3];
    return ((b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y)) / area;
  };
  constexpr double kSeam = -1e-9;  // cells on a side shared by two triangles go to both
  auto inside = [&](int c, int r) {
    return weight(0, c, r) >= kSeam && weight(1, c, r) >= kSeam && weight(2, c, r) >= kSeam;
  };
  for (int r = r0; r <= r1; ++r) {
    // Along a row each weight is linear in x, so the cells inside are one
    // run: found from where each weight crosses the seam, then settled by
    // the cells' own test at its ends.
    double lo = c0, hi = c1;
    bool none = false;
    for (int k = 0; k < 3 && !none; ++k) {
      const double at0 = weight(k, 0, r), slope = weight(k, 1, r) - at0;
      if (slope == 0) {
        none = at0 < kSeam;
      } else if (slope > 0) {
        lo = std::max(lo, (kSeam - at0) / slope);
      } else {
        hi = std::min(hi, (kSeam - at0) / slope);
      }
    }
    if (none || !(lo <= hi + 2)) continue;
    int a = std::max(c0, static_cast<int>(std::ceil(lo)) - 1), b = std::min(c1, static_cast<int>(std::floor(hi)) + 1);
    while (a <= b && !inside(a, r)) ++a;
    while (b >= a && !inside(b, r)) --b;
    while (a > c0 && inside(a - 1, r)) --a;
    while (b < c1 && inside(b + 1, r)) ++b;
    for (int c = a; c <= b; ++c) {
      const double d = weight(0, c, r) * depths[0] + weight(1, c, r) * depths[1] + weight(2, c, r) * depths[2];
      const size_t i = index(c, r);
      if (d > depth_[i]) depth_[i] = d, face_[i] = face;
    }
  }
}

bool DepthBuffer::cell_of(Point2 p, int* column, int* row) const {
  const double c = std::floor((p.x - x0_) / cell_), r = std::floor((p.y - y0_) / cell_);
  if (!(c >= 0 && c < columns_ && r >= 0 && r < rows_)) return false;
  *column = static_cast<int>(c), *row = static_cast<int>(r);
  return true;
}

Point2 DepthBuffer::centre(int column, int row) const {
  return {x0_ + (column + 0.5) * cell_, y0_ + (row + 0.5) * cell_};
}

bool DepthBuffer::shows(Point2 p, double depth, double slack, const std::array<int, 2>& on) const {
  int c = 0, r = 0;
  if (!cell_of(p, &c, &r)) return true;  // nothing there to hide it
  if (face(c, r) < 0 || depth >= this->depth(c, r) - slack) return true;
  for (int dr = -1; dr <= 1; ++dr)
    for (int dc = -1; dc <= 1; ++dc) {
      const int cc = c + dc, rr = r + dr;
      if (cc < 0 || rr < 0 || cc >= columns_ || rr >= rows_) continue;
      const int f = face(cc, rr);
      if (f >= 0 && (f == on[0] || f == on[1]) && depth >= this->depth(cc, rr) - slack) return true;
    }
  return false;
}

std::map<int, std::vector<Loop>> DepthBuffer::outlines() const {
  const std::vector<int>& keys = face_;
  const int stride = columns_ + 1;
  auto key_at = [&](int c, int r) {
    return c < 0 || r < 0 || c >= columns_ || r >= rows_ ? -1 : keys[index(c, r)];
  };
  // Every side between a cell and a neighbour of another face, run the
  // same way round the cell: its top rightwards, its right downwards, its
  // bottom leftwards, its left upwards.
  std::map<int, std::vector<Side>> sides;
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < columns_; ++c) {
      const int k = keys[index(c, r)];
      if (k < 0) continue;
      const int tl = r * stride + c, tr = tl + 1, bl = tl + stride, br = bl + 1;
      std::vector<Side>& s = sides[k];
      if (key_at(c, r - 1) != k) s.push_back({tl, tr});
      if (key_at(c + 1, r) != k) s.push_back({tr, br});
      if (key_at(c, r + 1) != k) s.push_back({br, bl});
      if (key_at(c - 1, r) != k) s.push_back({bl, tl});
    }
  std::map<int, std::vector<Loop>> out;
  for (auto& [key, list] : sides) {
    std::unordered_multimap<int, size_t> from;
    from.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) from.emplace(list[i].from, i);
    std::vector<bool> used(list.size(), false);
    for (size_t start = 0; start < list.size(); ++start) {
      if (used[start]) continue;
      // Corners where the direction turns, in grid units.
      std::vector<std::array<int, 2>> corners;
      size_t at = start;
      int last_dx = 2, last_dy = 2;
      while (!used[at]) {
        used[at] = true;
        const int fc = list[at].from % stride, fr = list[at].from / stride;
        const int tc = list[at].to % stride, tr = list[at].to / stride;
        if (tc - fc != last_dx || tr - fr != last_dy) corners.push_back({fc, fr});
        last_dx = tc - fc, last_dy = tr - fr;
        size_t next = at;
        auto [lo, hi] = from.equal_range(list[at].to);
        for (auto it = lo; it != hi; ++it)
          if (!used[it->second]) {
            next = it->second;
            break;
          }
        if (next == at) break;
        at = next;
      }
      if (corners.size() < 3) continue;
      Loop loop;
      loop.reserve(corners.size());
      for (const auto& g : corners) loop.push_back({x0_ + g[0] * cell_, y0_ + g[1] * cell_});
      out[key].push_back(simplified(loop, cell_ / 2));
    }
  }
  return out;
}

}  // namespace tevhost::picture
