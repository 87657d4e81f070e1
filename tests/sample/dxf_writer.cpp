// Writes a small drawing through the sample's DXF writer, in its three
// stages, for a reader outside this project to check: a square of four
// lines, arcs turning both ways, and a line far out.
#include <cstdio>
#include <numbers>
#include <string>

#include "sample/dxf.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s out.dxf\n", argv[0]);
    return 2;
  }
  const char* path = argv[1];
  constexpr double kHalfPi = std::numbers::pi / 2;

  std::string text;
  dxf_head(text);
  if (dxf_write(path, DxfStage::kStart, text) != 0) return 1;

  const double square[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  for (int i = 0; i < 4; ++i) {
    const double* a = square[i];
    const double* b = square[(i + 1) % 4];
    TevLinedata line{TEV_CURVE_LINE, 0, {a[0], a[1], 1.0}, {b[0], b[1], 1.0}};
    text.clear();
    dxf_line_record(text, line);
    if (dxf_write(path, DxfStage::kAdd, text) != 0) return 1;
  }
  const TevArcdata arcs[] = {
      // Counter-clockwise quarter of radius 2 from (2, 0) to (0, 2).
      {TEV_CURVE_ARC, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, 0.0, kHalfPi, 2.0},
      // Clockwise from (2, 0) to (0, 2): three quarters, 90 to 0.
      {TEV_CURVE_ARC, 0, {1, 0, 0}, {0, -1, 0}, {0, 0, 0}, 0.0, 3 * kHalfPi, 2.0},
      // Radius 5 around (20, 5), from below the centre to the right of it.
      {TEV_CURVE_ARC, 0, {1, 0, 0}, {0, 1, 0}, {20, 5, 3}, 3 * kHalfPi, 4 * kHalfPi - 0.5, 5.0},
  };
  for (const TevArcdata& arc : arcs) {
    text.clear();
    dxf_arc_record(text, arc);
    if (dxf_write(path, DxfStage::kAdd, text) != 0) return 1;
  }
  text.clear();
  dxf_line(text, -1e300, 0.5, 1e300, -0.25);
  if (dxf_write(path, DxfStage::kAdd, text) != 0) return 1;

  text.clear();
  dxf_tail(text);
  return dxf_write(path, DxfStage::kAdd, text) == 0 ? 0 : 1;
}
