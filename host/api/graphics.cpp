// Host functions of drawing: the colour of what is drawn next, and
// polylines.
#include <string>
#include <vector>

#include "api/api.h"
#include "api/args.h"
#include "base/plugin_memory.h"
#include "view/display.h"

namespace tevhost::api {

int TevGraphicsColorSet(TevWord ctx, int color, int* previous) {
  Call call("TevGraphicsColorSet", ctx, color, out(previous, "previous"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (!valid_colour(color)) return call.fail(TEV_TK_BAD_INPUTS, colour_problem(color));
  Display& display = call.host().display();
  int before = display.colour();
  if (previous) *previous = before;
  display.set_colour(color);
  return call.result(0, "previous=" + std::to_string(before));
}

void TevGraphicsPolylineDraw(TevWord ctx, TevPoint3d* points, int count) {
  Call call("TevGraphicsPolylineDraw", ctx, static_cast<const void*>(points), count);
  if (!call.ok()) return call.done();
  // More points than any drawing needs is taken for a wrong count rather
  // than read far past the plug-in's array.
  constexpr int kMaxPoints = 1000000;
  if (count < 0 || count > kMaxPoints || (points == nullptr && count > 0)) {
    call.host().out().note("TevGraphicsPolylineDraw: " + std::to_string(count) +
                           (points == nullptr ? " points at a null address" : " points") + "; nothing drawn");
    return call.done();
  }
  if (count > 0 && MemoryMap::current().at(points, sizeof(TevPoint3d) * static_cast<size_t>(count)) !=
                       MemoryMap::Kind::kData) {
    call.host().out().note("TevGraphicsPolylineDraw: the " + std::to_string(count) +
                           " points are not all in memory the host can read; nothing drawn");
    return call.done();
  }
  std::vector<Vec3> p;
  // The trace lists the points of short polylines, of long ones the first.
  constexpr int kTracedPoints = 32;
  std::string text;
  p.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    p.push_back({points[i][0], points[i][1], points[i][2]});
    if (i < kTracedPoints && call.host().out().tracing())
      text += (text.empty() ? "" : " ") + point_text(p.back());
  }
  if (count > kTracedPoints && !text.empty())
    text += " ... (the first " + std::to_string(kTracedPoints) + " of " + std::to_string(count) + ")";
  Display& display = call.host().display();
  display.draw_polyline(std::move(p), display.colour());
  call.done(text.empty() ? "" : "points=" + text);
}

}  // namespace tevhost::api
