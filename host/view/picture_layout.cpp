#include "view/picture_layout.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "view/depth_buffer.h"

namespace tevhost::picture {

namespace {

// Room above the drawing area for the title.
constexpr double kTitleRoom = 56;

// Cells of the depth buffer, in picture units: a quarter of a unit square.
constexpr double kCell = 0.5;

// Models with more items than this are labelled thinly: only what is
// large enough on the picture to hold a label, and what is highlighted.
constexpr size_t kFewItems = 300;
// How far (in picture units) a label of a thinly labelled model keeps from
// its face's outline and from other labels, and how long an edge must be
// on the picture to get one.
constexpr double kThinRoom = 9;
constexpr double kThinEdge = 90;

// Dots of a drawn polyline are drawn this far apart at least.
constexpr double kDotSpacing = 4;

// A point a plug-in drew that the picture can show: a number in every
// coordinate, none far beyond any model.
bool drawable(const Vec3& p) {
  for (double c : p)
    if (!(std::fabs(c) <= 1e9)) return false;
  return true;
}

// The box a label's text takes on the picture, about its anchor (the
// text is centred on it and sits 3 units below it, 9 units high).
Box label_box(Point2 at, const std::string& text) {
  const double half = 2.9 * static_cast<double>(text.size()) + 1;
  Box b;
  b.add({at.x - half, at.y - 4});
  b.add({at.x + half, at.y + 5});
  return b;
}

bool overlaps(const Box& a, const std::vector<Box>& others) {
  for (const Box& b : others)
    if (a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1) return true;
  return false;
}

// A place for the label `text` of a face: inside its region where the
// face shows (`shows`), covering no label placed before (`taken`), as far
// from the region's outline and from labels placed before as a
// coarse grid finds, and at least `room` from them; else where a pick
// lands, if that is in view, covers no label (and fallback allowed). False
// when no place is found.
template <typename Shows>
bool label_place(const Region& region, const Shows& shows, Point2 fallback, const std::vector<Point2>& placed,
                 const std::vector<Box>& taken, const std::string& text, double room, double apart,
                 bool use_fallback, Point2* place) {
  const Box& b = region.box();
  bool found = false;
  double best_score = room;  // below this the face is too thin to hold a label
  constexpr int kSteps = 24;
  if (!b.empty())
    for (int i = 1; i < kSteps; ++i)
      for (int j = 1; j < kSteps; ++j) {
        Point2 p{b.x0 + (b.x1 - b.x0) * i / kSteps, b.y0 + (b.y1 - b.y0) * j / kSteps};
        if (!region.contains(p) || overlaps(label_box(p, text), taken)) continue;
        double score = region.distance_to_edge(p);
        for (Point2 q : placed) score = std::min(score, std::hypot(p.x - q.x, p.y - q.y) - apart);
        if (score > best_score + 1e-9 && shows(p)) best_score = score, *place = p, found = true;
      }
  if (!found && use_fallback && shows(fallback) && !overlaps(label_box(fallback, text), taken))
    *place = fallback, found = true;
  return found;
}

// Whether the picture can tell what is in view cell by cell: every face
// has a mesh to fill the depth buffer with.
bool all_meshed(const Model& m) {
  if (m.surfaces.empty()) return false;
  for (const Surface& s : m.surfaces)
    if (s.mesh.triangles.empty()) return false;
  return true;
}

// The depth buffer of every face's mesh, turned to the viewer or not. A
// triangle turned away is set back by a cell, so that where it meets one
// turned to the viewer (along a silhouette, where their depths are the
// same) it loses: a face seen from behind shows only where nothing else
// is (an open sheet).
DepthBuffer face_depths(const Model& m, const View& v, const Box& box) {
  DepthBuffer buffer(box, kCell);
  const double set_back = kCell / v.scale;
  for (size_t i = 0; i < m.surfaces.size(); ++i) {
    const Mesh& mesh = m.surfaces[i].mesh;
    for (const std::array<int, 3>& t : mesh.triangles) {
      if (t[0] < 0 || t[1] < 0 || t[2] < 0) continue;
      std::array<Point2, 3> corners;
      std::array<double, 3> depths;
      for (int k = 0; k < 3; ++k) corners[k] = flat(v, mesh.points[t[k]]), depths[k] = v.depth(mesh.points[t[k]]);
      const Vec3& p0 = mesh.points[t[0]];
      if (!(dot(cross(mesh.points[t[1]] - p0, mesh.points[t[2]] - p0), v.d) > 0))
        for (double& d : depths) d -= set_back;
      buffer.add_triangle(corners, depths, static_cast<int>(i));
    }
  }
  return buffer;
}

// The view that fits the points into the drawing area, below the title.
View fitted_view(const std::vector<std::vector<Vec3>>& edge_points, const Display& display) {
  View v;
  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
  auto grow = [&](const Vec3& p) {
    double x = dot(p, v.r), y = -dot(p, v.u);
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  };
  for (const auto& pts : edge_points)
    for (const Vec3& p : pts) grow(p);
  for (const Polyline& pl : display.polylines())
    for (const Vec3& p : pl.points)
      if (drawable(p)) grow(p);
  if (x0 > x1) x0 = y0 = 0, x1 = y1 = 1;
  double w = std::max(x1 - x0, 1e-9), h = std::max(y1 - y0, 1e-9);
  v.scale = std::min((kDrawWidth - 2 * kMargin) / w, (kDrawHeight - kTitleRoom - kMargin) / h);
  v.ox = kMargin + ((kDrawWidth - 2 * kMargin) - v.scale * w) / 2 - v.scale * x0;
  v.oy = kTitleRoom + ((kDrawHeight - kTitleRoom - kMargin) - v.scale * h) / 2 - v.scale * y0;
  return v;
}

// The runs of an edge's points that are all in view or all hidden, by
// `seen` (one flag a point). Each run reaches to the point after it, so
// that runs meet; with `hidden_only`, only the hidden runs, each also
// reaching back to the point before it.
void split_runs(const View& v, size_t edge, const std::vector<Vec3>& pts, const std::vector<bool>& seen,
                bool hidden_only, std::vector<EdgeRun>* runs) {
  for (size_t from = 0; from < pts.size();) {
    const bool in_view = seen[from];
    size_t to = from + 1;
    while (to < pts.size() && seen[to] == in_view) ++to;
    const size_t first = hidden_only && from > 0 ? from - 1 : from, last = std::min(to + 1, pts.size());
    if (!(hidden_only && in_view) && last - first >= 2)
      runs->push_back({edge, in_view,
                       flat(v, std::vector<Vec3>(pts.begin() + static_cast<std::ptrdiff_t>(first),
                                                 pts.begin() + static_cast<std::ptrdiff_t>(last)))});
    from = to;
  }
}

}  // namespace

PictureLayout lay_out_picture(const Model& m, const Display& display) {
  PictureLayout out;
  // Every edge's points, once: the edge's own tessellation where it has
  // one (it matches the meshes of the faces beside it), else its curve.
  std::vector<std::vector<Vec3>> fine;
  fine.reserve(m.edges.size());
  for (const Edge& e : m.edges)
    fine.push_back(e.has_tessellation && e.tessellation.size() >= 2 ? e.tessellation : e.curve.fine());
  const View v = out.view = fitted_view(fine, display);
  out.colours = highlight_colours(m, display);
  const std::vector<int>& surface_colour = out.colours.surfaces;
  const std::vector<int>& edge_colour = out.colours.edges;

  out.faces = draw_faces(m, v, fine);
  const std::vector<FaceDraw>& faces = out.faces;
  const Cover cover(faces);
  // With a mesh on every face, what is in view is decided cell by cell by
  // a depth buffer of the meshes, and each face is drawn only where it
  // shows; without, by the drawing order and what later faces cover.
  const bool buffered = out.buffered = all_meshed(m);
  // Cells centred on the picture's pixels and between them.
  Box area;
  area.add({-kCell / 2, -kCell / 2});
  area.add({kDrawWidth, kDrawHeight});
  const DepthBuffer buffer = face_depths(m, v, buffered ? area : Box{});
  if (buffered) {
    out.in_view.resize(m.surfaces.size());
    for (auto& [face, loops] : buffer.outlines())
      out.in_view[static_cast<size_t>(face)] = Region(std::move(loops), true);
  }
  // Depths closer than this are the same place: three cells, in the
  // model's units, and the model's tolerance.
  const double slack = 3 * kCell / v.scale + m.tolerance;
  std::vector<size_t> position(m.surfaces.size());
  std::vector<bool> front(m.surfaces.size(), false);
  for (size_t k = 0; k < faces.size(); ++k)
    position[faces[k].surface] = k, front[faces[k].surface] = faces[k].front;

  // Whether a point of an edge is in view: on a face in view that turns to
  // the viewer there, and not covered by a face drawn after that one.
  auto edge_point_seen = [&](const Edge& e, const Vec3& p) {
    const Point2 at = flat(v, p);
    if (buffered) return buffer.shows(at, v.depth(p), slack, e.surfaces);
    for (int s : e.surfaces)
      if (s >= 0 && front[s] && faces_at(m, m.surfaces[s], p, v.d) && !cover.covered(position[s], at, e.surfaces))
        return true;
    return false;
  };
  // Highlighted edges: in view and hidden; and where faces hide any edge,
  // for the hidden style (the faces draw the rest).
  for (size_t i = 0; i < m.edges.size(); ++i) {
    if (edge_colour[i] < 0 && !buffered) continue;
    std::vector<bool> seen;
    seen.reserve(fine[i].size());
    for (const Vec3& p : fine[i]) seen.push_back(edge_point_seen(m.edges[i], p));
    if (edge_colour[i] >= 0) split_runs(v, i, fine[i], seen, false, &out.highlighted_runs);
    if (buffered) split_runs(v, i, fine[i], seen, true, &out.hidden_runs);
  }

  for (const Polyline& pl : display.polylines()) {
    std::vector<Vec3> pts;
    pts.reserve(pl.points.size());
    for (const Vec3& p : pl.points)
      if (drawable(p)) pts.push_back(p);
    DrawnPolyline drawn{pl.colour, flat(v, pts), {}};
    // A dot for each point, as long as the dots stay apart.
    const Point2* last = nullptr;
    for (const Point2& p : drawn.path) {
      if (last != nullptr && &p != &drawn.path.back() && std::hypot(p.x - last->x, p.y - last->y) < kDotSpacing &&
          drawn.path.size() > 64)
        continue;
      drawn.dots.push_back(p);
      last = &p;
    }
    out.polylines.push_back(std::move(drawn));
  }

  // Labels: the names picks use, on what is in view; the legend lists the
  // rest. A model of many items gets labels only where they fit, and on
  // what is highlighted.
  const bool thin = out.thin = m.surfaces.size() + m.edges.size() > kFewItems;
  auto surface_in_view = [&](size_t i) { return buffered && !out.in_view[i].loops().empty(); };
  std::vector<bool> labelled(m.surfaces.size(), false);
  std::vector<Point2> placed;
  std::vector<Box> taken;  // the boxes of the labels placed
  auto place = [&](Point2 at, const std::string& text, bool surface) {
    placed.push_back(at);
    taken.push_back(label_box(at, text));
    out.labels.push_back({at, text, surface});
  };
  auto place_face = [&](size_t k, bool highlighted) {
    const FaceDraw& f = faces[k];
    // Where the face shows: its cells in the buffer, or its region where
    // no later face covers it.
    const Region& region = buffered ? out.in_view[f.surface] : f.region;
    auto shows = [&](Point2 p) {
      int c = 0, r = 0;
      if (buffered) return buffer.cell_of(p, &c, &r) && buffer.face(c, r) == f.surface;
      return !cover.covered(k, p);
    };
    if (!(buffered ? !region.loops().empty() : f.front) || labelled[f.surface]) return;
    const bool small = region.box().x1 - region.box().x0 < 2 * kThinRoom ||
                       region.box().y1 - region.box().y0 < 2 * kThinRoom;
    if (thin && !highlighted && small) return;
    const double room = thin && !highlighted ? kThinRoom : 3;
    const double apart = thin ? 2 * kThinRoom : 6;
    // A large face whose inside is too busy for a label (a perforated
    // plate) still gets one where a pick lands.
    const bool large = region.area() > 64 * kThinRoom * kThinRoom;
    Point2 at{};
    const std::string& name = m.surfaces[f.surface].name;
    if (!label_place(region, shows, flat(v, f.label_at), placed, taken, name, room, apart,
                     !thin || highlighted || large, &at))
      return;
    place(at, name, true);
    labelled[f.surface] = true;
  };
  // Highlighted faces first, then the others, the nearest first.
  if (thin)
    for (size_t k = faces.size(); k-- > 0;)
      if (surface_colour[faces[k].surface] >= 0) place_face(k, true);
  for (size_t k = faces.size(); k-- > 0;) place_face(k, false);
  for (size_t i = 0; i < m.surfaces.size(); ++i) {
    if (labelled[i]) continue;
    if (thin)
      ++out.surfaces_not_labelled;
    else if (surface_in_view(i))
      out.no_room.push_back(m.surfaces[i].name);
    else
      out.not_in_view.push_back(m.surfaces[i].name);
  }
  std::vector<std::string> edges_no_room;
  for (size_t i = 0; i < m.edges.size(); ++i) {
    const Edge& e = m.edges[i];
    const Vec3 mid = e.curve.point(0.5);
    Point2 at = flat(v, mid);
    bool shown = false;
    if (!thin) {
      shown = edge_point_seen(e, mid);
    } else if (edge_colour[i] >= 0 || (e.surfaces[0] >= 0 && front[e.surfaces[0]]) ||
               (e.surfaces[1] >= 0 && front[e.surfaces[1]])) {
      // Long enough on the picture, away from the labels placed, in view.
      const Loop drawn = flat(v, fine[i]);
      double along = 0;
      for (size_t k = 1; k < drawn.size(); ++k)
        along += std::hypot(drawn[k].x - drawn[k - 1].x, drawn[k].y - drawn[k - 1].y);
      bool apart = true;
      for (Point2 q : placed) apart = apart && std::hypot(at.x - q.x, at.y - q.y) >= 2 * kThinRoom;
      shown = (edge_colour[i] >= 0 || (along >= kThinEdge && apart)) && edge_point_seen(e, mid);
    }
    if (!shown) {
      if (thin)
        ++out.edges_not_labelled;
      else
        out.not_in_view.push_back(e.name);
      continue;
    }
    // Where the label at the middle would cover another, the nearest place
    // along the edge in view where it covers none.
    bool free = !overlaps(label_box(at, e.name), taken);
    for (int k = 1; k < 20 && !free; ++k) {
      // 0.45, 0.55, 0.4, 0.6, ...
      const double t = 0.5 + (k % 2 ? -1 : 1) * 0.05 * ((k + 1) / 2);
      const Vec3 p = e.curve.point(t);
      if (edge_point_seen(e, p) && !overlaps(label_box(flat(v, p), e.name), taken)) at = flat(v, p), free = true;
    }
    // Else just above or below the middle.
    const Point2 middle = flat(v, mid);
    for (double dy : {-10.0, 10.0, -20.0, 20.0})
      if (!free && !overlaps(label_box({middle.x, middle.y + dy}, e.name), taken))
        at = {middle.x, middle.y + dy}, free = true;
    // No place covers none: the legend names it instead.
    if (!free) {
      if (thin)
        ++out.edges_not_labelled;
      else
        edges_no_room.push_back(e.name);
      continue;
    }
    place(at, e.name, false);
  }
  out.no_room.insert(out.no_room.end(), edges_no_room.begin(), edges_no_room.end());

  // Whether any of an item shows: a surface where the buffer has it (or,
  // without one, where it is labelled), an edge at any of its points, a
  // feature by its surfaces.
  auto shows_any = [&](size_t s) { return buffered ? surface_in_view(s) : static_cast<bool>(labelled[s]); };
  auto item_in_view = [&](const Model::ItemRef& item) {
    switch (item.kind) {
      case Model::ItemKind::kSurface:
        return shows_any(static_cast<size_t>(item.index));
      case Model::ItemKind::kEdge:
        for (const Vec3& p : fine[item.index])
          if (edge_point_seen(m.edges[item.index], p)) return true;
        return false;
      case Model::ItemKind::kFeature:
        for (int s : m.features[item.index].surfaces)
          if (shows_any(static_cast<size_t>(s))) return true;
        return false;
      case Model::ItemKind::kNone:
        break;
    }
    return false;
  };
  for (const Highlight& hl : display.highlights()) out.highlight_in_view.push_back(item_in_view(hl.item));
  return out;
}

}  // namespace tevhost::picture
