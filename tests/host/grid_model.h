// A model of many small faces for tests and benchmarks of the test host: a
// flat grid of n x n unit squares, each a face with its four edges (shared
// with its neighbours) and a mesh of two triangles.
#ifndef TEV_TESTS_HOST_GRID_MODEL_H
#define TEV_TESTS_HOST_GRID_MODEL_H

#include <vector>

#include "model/model.h"

namespace hosttest {

// With polylines: every edge carries its two ends as its tessellation, as
// a converted part's edges carry theirs. The model is finished; *ok tells
// whether that went well.
inline tevhost::Model grid_model(int n, bool polylines, bool* ok) {
  tevhost::Model m;
  m.name = "grid";
  m.features.push_back({"", "", 0, 917, {}, {}});
  auto line = [&](double x0, double y0, double x1, double y1) {
    tevhost::Edge e;
    e.curve.from = {x0, y0, 0};
    e.curve.to = {x1, y1, 0};
    if (polylines) e.has_tessellation = true, e.tessellation = {e.curve.from, e.curve.to};
    m.edges.push_back(e);
    return static_cast<int>(m.edges.size()) - 1;
  };
  // across[j * n + i] runs from (i, j) to (i + 1, j); along[i * n + j]
  // from (i, j) to (i, j + 1).
  std::vector<int> across, along;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i < n; ++i) across.push_back(line(i, j, i + 1, j));
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j < n; ++j) along.push_back(line(i, j, i, j + 1));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      m.contours.push_back(
          {"", -1, {across[j * n + i], along[(i + 1) * n + j], across[(j + 1) * n + i], along[i * n + j]}});
      tevhost::Surface face;
      face.feature = 0;
      face.contours = {static_cast<int>(m.contours.size()) - 1};
      face.mesh.points = {
          {1.0 * i, 1.0 * j, 0}, {i + 1.0, 1.0 * j, 0}, {i + 1.0, j + 1.0, 0}, {1.0 * i, j + 1.0, 0}};
      face.mesh.triangles = {{0, 1, 2}, {0, 2, 3}};
      m.surfaces.push_back(face);
    }
  tevhost::ModelFault fault;
  *ok = m.finish(&fault);
  return m;
}

}  // namespace hosttest

#endif
