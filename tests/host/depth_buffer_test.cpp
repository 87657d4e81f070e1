// The depth buffer fills a triangle row by row, from where its sides cross
// each row: held against the plain test of every cell of its box, on
// triangles of every shape (slivers, sides along the grid, corners on cell
// centres, triangles partly or wholly off the grid).
#include "view/depth_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace {

using tevhost::picture::Box;
using tevhost::picture::DepthBuffer;
using tevhost::picture::Point2;

constexpr double kCell = 0.5;

Box grid_box() {
  Box b;
  b.add({0, 0});
  b.add({20, 15});
  return b;
}

// Every cell whose centre the triangle covers, tested one by one: the
// triangle's face and depth there where it is nearer.
void fill_every_cell(const std::array<Point2, 3>& p, const std::array<double, 3>& depth, int face, const Box& box,
                     std::vector<int>* faces, std::vector<double>* depths, int columns, int rows) {
  std::array<Point2, 3> g;
  for (int k = 0; k < 3; ++k) g[k] = {(p[k].x - box.x0) / kCell - 0.5, (p[k].y - box.y0) / kCell - 0.5};
  const double area = (g[1].x - g[0].x) * (g[2].y - g[0].y) - (g[2].x - g[0].x) * (g[1].y - g[0].y);
  if (!(std::fabs(area) > 1e-12)) return;
  auto weight = [&](int k, double x, double y) {
    const Point2 &a = g[(k + 1) % 3], &b = g[(k + 2) % 3];
    return ((b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y)) / area;
  };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const double w0 = weight(0, c, r), w1 = weight(1, c, r), w2 = weight(2, c, r);
      if (w0 < -1e-9 || w1 < -1e-9 || w2 < -1e-9) continue;
      const double d = w0 * depth[0] + w1 * depth[1] + w2 * depth[2];
      const size_t i = static_cast<size_t>(r) * columns + c;
      if (d > (*depths)[i]) (*depths)[i] = d, (*faces)[i] = face;
    }
}

TEST(DepthBuffer, FillsExactlyTheCellsEachTriangleCovers) {
  std::mt19937 random(7);
  // Corners anywhere over and around the grid, or on cell centres and
  // corners (the seams), or in a sliver.
  std::uniform_real_distribution<double> anywhere(-4, 24);
  std::uniform_int_distribution<int> on_grid(-8, 48);
  const Box box = grid_box();
  for (int round = 0; round < 40; ++round) {
    DepthBuffer buffer(box, kCell);
    const int columns = buffer.columns(), rows = buffer.rows();
    std::vector<int> faces(static_cast<size_t>(columns) * rows, -1);
    std::vector<double> depths(faces.size(), -1e300);
    for (int t = 0; t < 60; ++t) {
      std::array<Point2, 3> p;
      const int shape = t % 4;
      for (Point2& q : p) {
        if (shape == 0) {
          q = {anywhere(random), anywhere(random)};
        } else {
          // Whole and half cells: corners on cell centres and sides.
          q = {on_grid(random) * kCell / 2, on_grid(random) * kCell / 2};
        }
      }
      if (shape == 2) p[2] = {p[0].x + (p[1].x - p[0].x) * 0.5 + 1e-3, p[0].y + (p[1].y - p[0].y) * 0.5};
      if (shape == 3) p[2].y = p[1].y;  // a side along a row
      const std::array<double, 3> d = {anywhere(random), anywhere(random), anywhere(random)};
      buffer.add_triangle(p, d, t);
      fill_every_cell(p, d, t, box, &faces, &depths, columns, rows);
    }
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        const size_t i = static_cast<size_t>(r) * columns + c;
        ASSERT_EQ(buffer.face(c, r), faces[i]) << "round " << round << ", cell " << c << ", " << r;
        if (faces[i] >= 0) {
          ASSERT_EQ(buffer.depth(c, r), depths[i]);
        }
      }
  }
}

}  // namespace
