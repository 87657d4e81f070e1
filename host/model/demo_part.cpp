// The built-in demo part: a plate 100 x 80, 10 thick, with a rounded
// corner, a notch, a wavy back edge and a hole of diameter 10.
//
// Top view (z = 10), the outer contour runs counter-clockwise:
//
//        (0,80) ~~~~~~~~ spline E6 ~~~~~~~~ (100,80)
//          |                                  |  E5
//          |                                 ( (100,60)  notch E4: arc r=10,
//       E7 |         O hole r=5 at (30,40)    ( (100,40)  clockwise from +Z
//          |                                  |  E3
//          |                                 /  (100,20)
//        (0,0) ------------ E1 ----- (80,0)     round E2: arc r=20, counter-clockwise
//
// Names follow the order of the lists below: features F1 plate (917),
// F2 hole (911), F3 round (913), F4 notch (916); surfaces S1 top, S2
// bottom, S3..S9 the sides, S10 the hole's wall; edges E1..E7 top, E8..E14
// bottom, E15..E21 upright, E22..E25 the hole's rims (half circles).
#include "model/demo_part.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace tevhost {

namespace {

constexpr double kTop = 10;
constexpr double kBottom = 0;

// The outline of the plate, counter-clockwise from +Z.
struct Segment {
  enum Kind { kLine, kArc, kSpline } kind;
  double x0, y0, x1, y1;
  double cx = 0, cy = 0;   // arc centre
  bool clockwise = false;  // arc direction seen from +Z
  const char* label = "";
};
const Segment kOutline[] = {
    {Segment::kLine, 0, 0, 80, 0, 0, 0, false, "front"},
    {Segment::kArc, 80, 0, 100, 20, 80, 20, false, "round"},
    {Segment::kLine, 100, 20, 100, 40, 0, 0, false, "right lower"},
    {Segment::kArc, 100, 40, 100, 60, 100, 50, true, "notch"},
    {Segment::kLine, 100, 60, 100, 80, 0, 0, false, "right upper"},
    {Segment::kSpline, 100, 80, 0, 80, 0, 0, false, "back"},
    {Segment::kLine, 0, 80, 0, 0, 0, 0, false, "left"},
};
constexpr int kSides = sizeof kOutline / sizeof kOutline[0];

Curve segment_curve(const Segment& s, double z) {
  Curve c;
  std::string why;
  switch (s.kind) {
    case Segment::kLine:
      c.kind = CurveKind::kLine;
      c.from = {s.x0, s.y0, z};
      c.to = {s.x1, s.y1, z};
      break;
    case Segment::kArc:
      if (!make_arc({s.cx, s.cy, z}, {s.x0, s.y0, z}, {s.x1, s.y1, z}, {0, 0, s.clockwise ? -1.0 : 1.0}, &c,
                    &why))
        std::abort();  // the table above is wrong
      break;
    case Segment::kSpline:
      c.kind = CurveKind::kSpline;
      c.points = {{s.x0, s.y0, z}, {70, 88, z}, {35, 73, z}, {s.x1, s.y1, z}};
      break;
  }
  return c;
}

Edge edge_of(Curve curve, std::string label) {
  Edge e;
  e.curve = std::move(curve);
  e.label = std::move(label);
  return e;
}

Curve line(Vec3 from, Vec3 to) {
  Curve c;
  c.kind = CurveKind::kLine;
  c.from = from;
  c.to = to;
  return c;
}

Curve arc(Vec3 center, Vec3 from, Vec3 to) {
  Curve c;
  std::string why;
  if (!make_arc(center, from, to, {0, 0, 1}, &c, &why)) std::abort();
  return c;
}

int add_contour(Model& m, std::vector<int> edges) {
  m.contours.push_back(Contour{"", -1, std::move(edges)});
  return static_cast<int>(m.contours.size()) - 1;
}

// The points of a curve as the picture draws it, the last left out: the
// next segment's first point.
std::vector<Vec3> open_points(const Curve& c) {
  std::vector<Vec3> p = c.fine();
  p.pop_back();
  return p;
}

double turn(const Vec3& a, const Vec3& b, const Vec3& c) {
  return (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]);
}

bool segments_cross(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
  return turn(a, b, c) * turn(a, b, d) < 0 && turn(c, d, a) * turn(c, d, b) < 0;
}

// Triangles (corners by index into `points`) covering a polygon in the
// plane z = const: the outer loop counter-clockwise seen from +Z, the hole
// clockwise. The hole is joined to the outer loop by a cut from its
// point farthest along +X to the nearest outer point the cut reaches
// without crossing a side; the one loop that makes is cut into ears.
std::vector<std::array<int, 3>> cut_into_ears(const std::vector<Vec3>& points, int outer, int hole) {
  std::vector<int> loop;
  int from = hole;
  for (int i = hole; i < static_cast<int>(points.size()); ++i)
    if (points[i][0] > points[from][0]) from = i;
  auto crosses_a_side = [&](const Vec3& a, const Vec3& b) {
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
      const bool in_outer = i < hole;
      const int next = in_outer ? (i + 1 < hole ? i + 1 : outer)
                                : (i + 1 < static_cast<int>(points.size()) ? i + 1 : hole);
      if (segments_cross(a, b, points[i], points[next])) return true;
    }
    return false;
  };
  int to = -1;
  double best = 1e300;
  for (int i = outer; i < hole; ++i) {
    const double d = length(points[i] - points[from]);
    if (d < best && !crosses_a_side(points[from], points[i])) best = d, to = i;
  }
  if (to < 0) std::abort();  // the part above is wrong
  // Outer from `to` round to `to`, across to the hole, round it, back.
  const int outer_n = hole - outer, hole_n = static_cast<int>(points.size()) - hole;
  for (int k = 0; k <= outer_n; ++k) loop.push_back(outer + (to - outer + k) % outer_n);
  for (int k = 0; k <= hole_n; ++k) loop.push_back(hole + (from - hole + k) % hole_n);

  std::vector<std::array<int, 3>> triangles;
  while (loop.size() > 3) {
    bool cut = false;
    for (size_t i = 0; i < loop.size() && !cut; ++i) {
      const int a = loop[(i + loop.size() - 1) % loop.size()], b = loop[i], c = loop[(i + 1) % loop.size()];
      if (turn(points[a], points[b], points[c]) <= 0) continue;  // not convex there
      bool empty = true;
      for (int p : loop) {
        if (p == a || p == b || p == c || points[p] == points[a] || points[p] == points[b] ||
            points[p] == points[c])
          continue;
        if (turn(points[a], points[b], points[p]) >= 0 && turn(points[b], points[c], points[p]) >= 0 &&
            turn(points[c], points[a], points[p]) >= 0) {
          empty = false;
          break;
        }
      }
      if (!empty) continue;
      triangles.push_back({a, b, c});
      loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(i));
      cut = true;
    }
    if (!cut) std::abort();  // the part above is wrong
  }
  triangles.push_back({loop[0], loop[1], loop[2]});
  return triangles;
}

// A band between two runs of points (the same number), the triangles
// counter-clockwise seen from the side `lower` turns to the right of when
// walked along, going up to `upper`.
Mesh band(const std::vector<Vec3>& lower, const std::vector<Vec3>& upper) {
  Mesh mesh;
  mesh.points = lower;
  mesh.points.insert(mesh.points.end(), upper.begin(), upper.end());
  const int n = static_cast<int>(lower.size());
  for (int i = 0; i + 1 < n; ++i) {
    mesh.triangles.push_back({i, i + 1, n + i + 1});
    mesh.triangles.push_back({i, n + i + 1, n + i});
  }
  return mesh;
}

// Meshes for every face, from the points its edges are drawn through: the
// top and bottom cut into ears, the sides and the hole's wall as bands.
void add_meshes(Model& m) {
  const Vec3 up{0, 0, kTop - kBottom};
  auto lifted = [&](std::vector<Vec3> points) {
    for (Vec3& p : points) p = p + up;
    return points;
  };
  // The outline and the hole's rim at the bottom.
  std::vector<Vec3> flat;
  for (int i = 0; i < kSides; ++i) {
    const std::vector<Vec3> p = open_points(m.edges[kSides + i].curve);
    flat.insert(flat.end(), p.begin(), p.end());
  }
  const int hole = static_cast<int>(flat.size());
  // The rim counter-clockwise, then turned to run clockwise.
  for (int i : {3 * kSides + 2, 3 * kSides + 3}) {
    const std::vector<Vec3> p = open_points(m.edges[i].curve);
    flat.insert(flat.end(), p.begin(), p.end());
  }
  std::reverse(flat.begin() + hole, flat.end());
  const std::vector<std::array<int, 3>> ears = cut_into_ears(flat, 0, hole);
  m.surfaces[0].mesh = {lifted(flat), ears};
  m.surfaces[1].mesh = {flat, ears};
  for (std::array<int, 3>& t : m.surfaces[1].mesh.triangles) std::swap(t[1], t[2]);
  // Sides: out of the plate on the right of the outline's direction.
  for (int i = 0; i < kSides; ++i) {
    const std::vector<Vec3> low = m.edges[kSides + i].curve.fine();
    m.surfaces[2 + i].mesh = band(low, lifted(low));
  }
  // The hole's wall faces its axis: the rim walked clockwise.
  std::vector<Vec3> rim(flat.begin() + hole, flat.end());
  rim.push_back(rim.front());
  m.surfaces[2 + kSides].mesh = band(rim, lifted(rim));
}

}  // namespace

Model demo_part() {
  Model m;
  m.name = "demo plate";
  enum { kPlate, kHole, kRound, kNotch };
  m.features = {
      Feature{"", "plate", 0, 917, {}, {}},
      Feature{"", "hole", 0, TEV_FEAT_HOLE, {}, {}},
      Feature{"", "round", 0, 913, {}, {}},
      Feature{"", "notch", 0, 916, {}, {}},
  };

  // Edges: top outline, bottom outline, uprights, hole rims.
  const int top = 0, bottom = kSides, upright = 2 * kSides, rims = 3 * kSides;
  for (const Segment& s : kOutline)
    m.edges.push_back(edge_of(segment_curve(s, kTop), std::string("top ") + s.label));
  for (const Segment& s : kOutline)
    m.edges.push_back(edge_of(segment_curve(s, kBottom), std::string("bottom ") + s.label));
  for (const Segment& s : kOutline)
    m.edges.push_back(edge_of(line({s.x0, s.y0, kBottom}, {s.x0, s.y0, kTop}), "upright"));
  const Vec3 hole{30, 40, 0};
  for (double z : {kTop, kBottom}) {
    const char* where = z == kTop ? "hole rim top" : "hole rim bottom";
    m.edges.push_back(edge_of(arc({hole[0], hole[1], z}, {35, 40, z}, {25, 40, z}), where));
    m.edges.push_back(edge_of(arc({hole[0], hole[1], z}, {25, 40, z}, {35, 40, z}), where));
  }

  // Top and bottom faces: the outline and the hole's rim.
  auto plane = [](int feature, const char* label, Vec3 origin, Vec3 normal) {
    Surface s;
    s.feature = feature;
    s.label = label;
    s.kind = SurfaceKind::kPlane;
    s.origin = origin;
    s.normal = normal;
    return s;
  };
  auto cylinder = [](int feature, const char* label, Vec3 origin, double radius, bool inward) {
    Surface s;
    s.feature = feature;
    s.label = label;
    s.kind = SurfaceKind::kCylinder;
    s.origin = origin;
    s.normal = {0, 0, 1};
    s.radius = radius;
    s.inward = inward;
    return s;
  };

  Surface top_face = plane(kPlate, "top face", {0, 0, kTop}, {0, 0, 1});
  std::vector<int> outline;
  for (int i = 0; i < kSides; ++i) outline.push_back(top + i);
  top_face.contours = {add_contour(m, outline), add_contour(m, {rims, rims + 1})};
  m.surfaces.push_back(top_face);

  Surface bottom_face = plane(kPlate, "bottom face", {0, 0, kBottom}, {0, 0, -1});
  std::vector<int> under;
  for (int i = kSides - 1; i >= 0; --i) under.push_back(bottom + i);
  bottom_face.contours = {add_contour(m, under), add_contour(m, {rims + 2, rims + 3})};
  m.surfaces.push_back(bottom_face);

  // The sides, one per outline segment.
  for (int i = 0; i < kSides; ++i) {
    const Segment& s = kOutline[i];
    int next = (i + 1) % kSides;
    Surface side;
    std::string label = std::string(s.label) + " side";
    switch (s.kind) {
      case Segment::kLine: {
        Vec3 along = unit(Vec3{s.x1 - s.x0, s.y1 - s.y0, 0});
        side = plane(kPlate, "", {s.x0, s.y0, kBottom}, {along[1], -along[0], 0});
        break;
      }
      case Segment::kArc:
        side = s.clockwise ? cylinder(kNotch, "", {s.cx, s.cy, kBottom}, 10, true)
                           : cylinder(kRound, "", {s.cx, s.cy, kBottom}, 20, false);
        break;
      case Segment::kSpline:
        side.kind = SurfaceKind::kExtrusion;
        side.feature = kPlate;
        side.profile = bottom + i;
        side.direction = {0, 0, kTop - kBottom};
        break;
    }
    side.label = label;
    side.contours = {add_contour(m, {top + i, upright + next, bottom + i, upright + i})};
    m.surfaces.push_back(side);
  }

  // The hole's wall: one cylinder between the two rims.
  Surface wall = cylinder(kHole, "hole wall", hole, 5, true);
  wall.contours = {add_contour(m, {rims, rims + 1}), add_contour(m, {rims + 2, rims + 3})};
  m.surfaces.push_back(wall);

  add_meshes(m);

  ModelFault fault;
  if (!m.finish(&fault)) std::abort();  // the part above is wrong
  return m;
}

}  // namespace tevhost
