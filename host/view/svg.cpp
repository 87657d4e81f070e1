#include "view/svg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/text_util.h"

namespace tevhost {

namespace {

constexpr double kDrawWidth = 640;  // the model's part of the picture
constexpr double kDrawHeight = 540;
constexpr double kLegendWidth = 360;
constexpr double kMargin = 36;

// Fixed axonometric view from the front, right and above: d points from
// the model towards the viewer; r and u are the picture's right and up.
struct View {
  Vec3 d = unit(Vec3{0.6, -1.0, 0.9});
  Vec3 r = unit(cross(Vec3{0, 0, 1}, d));
  Vec3 u = cross(d, r);
  double scale = 1, ox = 0, oy = 0;

  double x(const Vec3& p) const { return ox + scale * dot(p, r); }
  double y(const Vec3& p) const { return oy - scale * dot(p, u); }
  double depth(const Vec3& p) const { return dot(p, d); }  // larger: nearer
};

std::string f2(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", std::fabs(v) < 0.005 ? 0.0 : v);
  return buf;
}

std::string xml(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        // Control bytes cannot appear in XML text.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t')
          out += '?';
        else
          out += c;
    }
  }
  return out;
}

// A point a plug-in drew that the picture can show: a number in every
// coordinate, none far beyond any model.
bool drawable(const Vec3& p) {
  for (double c : p)
    if (!(std::fabs(c) <= 1e9)) return false;
  return true;
}

double distance(const Vec3& a, const Vec3& b) { return length(a - b); }

struct Point2 {
  double x, y;
};
using Loop = std::vector<Point2>;

// The picture draws at its own resolution: points closer than this (in
// the picture's units) to the point kept before them are left out, so
// that the size of the picture follows the picture, not the point count.
constexpr double kMerge = 0.25;
// Dots of a drawn polyline are drawn this far apart at least.
constexpr double kDotSpacing = 4;

Point2 flat(const View& v, const Vec3& p) { return {v.x(p), v.y(p)}; }

// The points as the picture shows them: projected, merged to its
// resolution, the first and the last always kept.
Loop flat(const View& v, const std::vector<Vec3>& points) {
  Loop out;
  out.reserve(std::min<size_t>(points.size(), 4096));
  for (size_t i = 0; i < points.size(); ++i) {
    Point2 q = flat(v, points[i]);
    if (!out.empty() && i + 1 < points.size() && std::hypot(q.x - out.back().x, q.y - out.back().y) < kMerge)
      continue;
    out.push_back(q);
  }
  return out;
}

std::string path_of(const Loop& points, bool closed) {
  std::string d;
  d.reserve(points.size() * 16);
  for (size_t i = 0; i < points.size(); ++i)
    d += (i == 0 ? "M" : "L") + f2(points[i].x) + " " + f2(points[i].y) + " ";
  if (closed && !d.empty())
    d += "Z";
  else if (!d.empty())
    d.pop_back();
  return d;
}

// A contour as one closed run of points: each edge turned to continue
// from where the one before ended. `fine` holds every edge's points.
std::vector<Vec3> loop_points(const Contour& contour, const std::vector<std::vector<Vec3>>& fine) {
  std::vector<Vec3> out;
  const std::vector<int>& edges = contour.edges;
  for (size_t k = 0; k < edges.size(); ++k) {
    std::vector<Vec3> p = fine[edges[k]];
    if (p.empty()) continue;
    if (out.empty()) {
      if (edges.size() > 1 && !fine[edges[1]].empty()) {
        const std::vector<Vec3>& next = fine[edges[1]];
        double to_end = std::min(distance(p.back(), next.front()), distance(p.back(), next.back()));
        double to_start = std::min(distance(p.front(), next.front()), distance(p.front(), next.back()));
        if (to_start < to_end) std::reverse(p.begin(), p.end());
      }
      out = std::move(p);
      continue;
    }
    if (distance(out.back(), p.back()) < distance(out.back(), p.front())) std::reverse(p.begin(), p.end());
    out.insert(out.end(), p.begin() + (distance(out.back(), p.front()) < 1e-9 ? 1 : 0), p.end());
  }
  return out;
}

// Whether the surface faces the viewer at a point of it (for an edge: at
// its middle); extrusions are taken as a whole.
bool faces_at(const Surface& s, const Vec3& p, const Vec3& d) {
  if (s.kind == SurfaceKind::kPlane) return dot(s.normal, d) > 1e-9;
  if (s.kind != SurfaceKind::kCylinder) return true;
  Vec3 r = p - s.origin;
  Vec3 radial = unit(r - dot(r, s.normal) * s.normal);
  return dot(s.inward ? -1.0 * radial : radial, d) > 1e-9;
}

// Whether any part of the surface faces the viewer: its normal at the
// points of its contours (a curved face may turn partly away).
bool turned_to(const Model& m, const Surface& s, const std::vector<std::vector<Vec3>>& loops, const Vec3& d) {
  switch (s.kind) {
    case SurfaceKind::kPlane:
      return dot(s.normal, d) > 1e-9;
    case SurfaceKind::kCylinder:
      for (const std::vector<Vec3>& loop : loops)
        for (const Vec3& p : loop)
          if (faces_at(s, p, d)) return true;
      return false;
    case SurfaceKind::kExtrusion:
      for (int k = 0; k <= 32; ++k)
        if (dot(m.evaluate(s, k / 32.0, 0).normal, d) > 1e-9) return true;
      return false;
  }
  return false;
}

std::string shade(double light, bool front) {
  // A blue-grey, lighter where the face turns to the light.
  double f = front ? 0.72 + 0.30 * light : 0.62;
  auto c = [&](double base) { return std::clamp(static_cast<int>(std::lround(base * f)), 0, 255); };
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c(214), c(222), c(232));
  return buf;
}

struct Box {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void add(Point2 p) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  bool holds(Point2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

struct FaceDraw {
  int surface;
  bool front;
  double order;             // faces are drawn by it, the lowest first
  Vec3 label_at;            // where a pick lands on the face
  Vec3 normal;              // the face's normal there
  std::vector<Loop> loops;  // the contours as drawn
  Box box;
};

double segment_distance(Point2 p, Point2 a, Point2 b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
  double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return std::sqrt(ex * ex + ey * ey);
}

// Inside the face as filled (even-odd over all its contours).
bool inside(const FaceDraw& f, Point2 p) {
  if (!f.box.holds(p)) return false;
  bool in = false;
  for (const Loop& loop : f.loops)
    for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++)
      if ((loop[i].y > p.y) != (loop[j].y > p.y) &&
          p.x < (loop[j].x - loop[i].x) * (p.y - loop[i].y) / (loop[j].y - loop[i].y) + loop[i].x)
        in = !in;
  return in;
}

// The faces in the order they are drawn, each covering what was drawn
// before it. A point of the face at `at` is in view unless a face drawn
// after it covers the point; faces the point lies on the edge of (`beside`)
// do not count.
bool covered(const std::vector<FaceDraw>& faces, size_t at, Point2 p,
             const std::array<int, 2>& beside = {-1, -1}) {
  for (size_t j = at + 1; j < faces.size(); ++j)
    if (faces[j].surface != beside[0] && faces[j].surface != beside[1] && inside(faces[j], p)) return true;
  return false;
}

// A place for the label of the face at `at`: inside the face as drawn and
// not covered, as far from its outline and from labels placed before as a
// coarse grid finds; else where a pick lands, if that is in view. False
// when no place is in view.
bool label_place(const std::vector<FaceDraw>& faces, size_t at, Point2 fallback,
                 const std::vector<Point2>& placed, Point2* place) {
  const FaceDraw& f = faces[at];
  const Box& b = f.box;
  bool found = false;
  double best_score = 3;  // below this the face is too thin to hold a label
  constexpr int kSteps = 24;
  for (int i = 1; i < kSteps; ++i)
    for (int j = 1; j < kSteps; ++j) {
      Point2 p{b.x0 + (b.x1 - b.x0) * i / kSteps, b.y0 + (b.y1 - b.y0) * j / kSteps};
      if (!inside(f, p)) continue;
      double score = 1e300;
      for (const Loop& loop : f.loops)
        for (size_t k = 0, m = loop.size() - 1; k < loop.size(); m = k++)
          score = std::min(score, segment_distance(p, loop[m], loop[k]));
      for (Point2 q : placed) score = std::min(score, std::hypot(p.x - q.x, p.y - q.y) - 6);
      if (score > best_score + 1e-9 && !covered(faces, at, p)) best_score = score, *place = p, found = true;
    }
  if (!found && !covered(faces, at, fallback)) *place = fallback, found = true;
  return found;
}

// The drawing order. Faces turned away come first, then the others from
// back to front by the depth of their middle; a concave face (a hole's
// wall) is seen through the opening in the face it is cut into, so it
// comes right before the first of its neighbours in view.
void order_faces(const Model& m, std::vector<FaceDraw>* faces) {
  std::vector<const FaceDraw*> of(m.surfaces.size(), nullptr);
  for (const FaceDraw& f : *faces) of[f.surface] = &f;
  std::vector<double> order(faces->size());
  for (size_t i = 0; i < faces->size(); ++i) {
    const FaceDraw& f = (*faces)[i];
    order[i] = f.order;
    const Surface& s = m.surfaces[f.surface];
    if (!f.front || s.kind != SurfaceKind::kCylinder || !s.inward) continue;
    double first = 1e300;
    for (int c : s.contours)
      for (int e : m.contours[c].edges)
        for (int n : m.edges[e].surfaces)
          if (n >= 0 && n != f.surface && of[n]->front &&
              !(m.surfaces[n].kind == SurfaceKind::kCylinder && m.surfaces[n].inward))
            first = std::min(first, of[n]->order);
    if (first < 1e300) order[i] = std::min(order[i], first - 1e-9 * (1 + std::fabs(first)));
  }
  for (size_t i = 0; i < faces->size(); ++i) (*faces)[i].order = order[i];
  std::stable_sort(faces->begin(), faces->end(), [](const FaceDraw& a, const FaceDraw& b) {
    if (a.front != b.front) return !a.front;
    return a.order < b.order;
  });
}

}  // namespace

std::string svg_picture(const Model& m, const Display& display) {
  View v;
  // Every edge's points, once.
  std::vector<std::vector<Vec3>> fine;
  fine.reserve(m.edges.size());
  for (const Edge& e : m.edges) fine.push_back(e.curve.fine());
  // Fit the model and the polylines into the drawing area.
  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
  auto grow = [&](const Vec3& p) {
    double x = dot(p, v.r), y = -dot(p, v.u);
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  };
  for (const auto& pts : fine)
    for (const Vec3& p : pts) grow(p);
  for (const Polyline& pl : display.polylines())
    for (const Vec3& p : pl.points)
      if (drawable(p)) grow(p);
  if (x0 > x1) x0 = y0 = 0, x1 = y1 = 1;
  double w = std::max(x1 - x0, 1e-9), h = std::max(y1 - y0, 1e-9);
  const double top = 56;  // room for the title
  v.scale = std::min((kDrawWidth - 2 * kMargin) / w, (kDrawHeight - top - kMargin) / h);
  v.ox = kMargin + ((kDrawWidth - 2 * kMargin) - v.scale * w) / 2 - v.scale * x0;
  v.oy = top + ((kDrawHeight - top - kMargin) - v.scale * h) / 2 - v.scale * y0;

  // Colours of highlighted surfaces and edges: an item's own highlight,
  // else its feature's.
  std::vector<int> surface_colour(m.surfaces.size(), -1), edge_colour(m.edges.size(), -1);
  for (const Highlight& hl : display.highlights())
    if (hl.item.kind == Model::ItemKind::kFeature) {
      for (int s : m.features[hl.item.index].surfaces) surface_colour[s] = hl.colour;
    }
  for (const Highlight& hl : display.highlights()) {
    if (hl.item.kind == Model::ItemKind::kSurface) surface_colour[hl.item.index] = hl.colour;
    if (hl.item.kind == Model::ItemKind::kEdge) edge_colour[hl.item.index] = hl.colour;
  }

  const Vec3 light = unit(Vec3{-0.3, -0.5, 1.0});
  std::vector<FaceDraw> faces;
  std::vector<bool> front(m.surfaces.size(), false);
  for (size_t i = 0; i < m.surfaces.size(); ++i) {
    const Surface& s = m.surfaces[i];
    std::vector<std::vector<Vec3>> loops;
    for (int c : s.contours) loops.push_back(loop_points(m.contours[c], fine));
    Surface::Eval e = m.evaluate(s, s.pick_uv[0], s.pick_uv[1]);
    FaceDraw f{static_cast<int>(i), turned_to(m, s, loops, v.d), 0, e.xyz, e.normal, {}, {}};
    Vec3 sum{};
    size_t count = 0;
    for (const std::vector<Vec3>& pts : loops) {
      for (const Vec3& p : pts) sum = sum + p, ++count;
      Loop drawn = flat(v, pts);
      for (Point2 p : drawn) f.box.add(p);
      if (drawn.size() >= 3) f.loops.push_back(std::move(drawn));
    }
    f.order = count ? v.depth((1.0 / static_cast<double>(count)) * sum) : 0;
    front[i] = f.front;
    faces.push_back(std::move(f));
  }
  order_faces(m, &faces);
  std::vector<size_t> position(m.surfaces.size());
  for (size_t k = 0; k < faces.size(); ++k) position[faces[k].surface] = k;

  std::string out;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // The height depends on the legend; it is filled in at the end.
  const std::string height = "@HEIGHT@";
  const double width = kDrawWidth + kLegendWidth;
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + f2(width) + "\" height=\"" + height +
         "\" viewBox=\"0 0 " + f2(width) + " " + height +
         "\" font-family=\"DejaVu Sans, Arial, sans-serif\">\n";
  out += "<title>" + xml("tevhost: " + m.name) + "</title>\n";
  out +=
      "<style>\n"
      "  .face { stroke: #343a40; stroke-width: 0.9; stroke-linejoin: round; fill-rule: evenodd; }\n"
      "  .hidden { stroke: #868e96; stroke-dasharray: 3 2; }\n"
      "  .label { font-size: 9px; paint-order: stroke; stroke: #ffffff; stroke-width: 2.5px; }\n"
      "  .surface { fill: #1c3d5a; font-weight: bold; }\n"
      "  .edge { fill: #5c5f66; }\n"
      "  .legend { font-size: 11px; fill: #212529; }\n"
      "  .head { font-size: 12px; font-weight: bold; fill: #212529; }\n"
      "</style>\n";
  out += "<rect x=\"0\" y=\"0\" width=\"" + f2(width) + "\" height=\"" + height + "\" fill=\"#ffffff\"/>\n";
  out += "<rect x=\"" + f2(kDrawWidth) + "\" y=\"0\" width=\"" + f2(kLegendWidth) + "\" height=\"" + height +
         "\" fill=\"#f8f9fa\"/>\n";
  out += "<text x=\"" + f2(kMargin) + "\" y=\"30\" font-size=\"16\" font-weight=\"bold\" fill=\"#212529\">" +
         xml(m.name) + "</text>\n";
  out += "<text x=\"" + f2(kMargin) +
         "\" y=\"46\" font-size=\"10\" fill=\"#868e96\">axonometric view from front, "
         "right and above; +X to the lower right, +Y to the upper right, +Z up</text>\n";

  out += "<g id=\"faces\">\n";
  for (const FaceDraw& f : faces) {
    const Surface& s = m.surfaces[f.surface];
    std::string path;
    for (const Loop& loop : f.loops) path += (path.empty() ? "" : " ") + path_of(loop, true);
    std::string fill = shade(std::max(0.0, dot(f.normal, light)), f.front);
    out += "<path class=\"face" + std::string(f.front ? "" : " hidden") + "\" id=\"" + s.name + "\" fill=\"" +
           fill + "\" d=\"" + path + "\"/>\n";
    if (surface_colour[f.surface] >= 0)
      out += "<path class=\"face\" fill=\"" + std::string(colour_of(surface_colour[f.surface]).rgb) +
             "\" fill-opacity=\"0.78\" d=\"" + path + "\"/>\n";
  }
  out += "</g>\n";

  // Whether a point of an edge is in view: on a face in view that turns to
  // the viewer there, and not covered by a face drawn after that one.
  auto edge_point_seen = [&](const Edge& e, const Vec3& p) {
    const Point2 at = flat(v, p);
    for (int s : e.surfaces)
      if (s >= 0 && front[s] && faces_at(m.surfaces[s], p, v.d) &&
          !covered(faces, position[s], at, e.surfaces))
        return true;
    return false;
  };

  // Highlighted edges over the faces: solid where in view, dashed where a
  // face hides them.
  out += "<g id=\"highlighted-edges\" fill=\"none\" stroke-width=\"3.2\" stroke-linecap=\"round\">\n";
  for (size_t i = 0; i < m.edges.size(); ++i) {
    if (edge_colour[i] < 0) continue;
    const std::string rgb = colour_of(edge_colour[i]).rgb;
    const std::vector<Vec3>& pts = fine[i];
    for (size_t from = 0; from < pts.size();) {
      const bool seen = edge_point_seen(m.edges[i], pts[from]);
      size_t to = from + 1;
      while (to < pts.size() && edge_point_seen(m.edges[i], pts[to]) == seen) ++to;
      // The run and the point after it, so that runs meet.
      std::vector<Vec3> run(pts.begin() + from, pts.begin() + std::min(to + 1, pts.size()));
      if (run.size() >= 2)
        out += "<path stroke=\"" + rgb + (seen ? "" : "\" stroke-width=\"1.6\" stroke-dasharray=\"4 3") +
               "\" d=\"" + path_of(flat(v, run), false) + "\"/>\n";
      from = to;
    }
  }
  out += "</g>\n";

  out += "<g id=\"polylines\" fill=\"none\" stroke-width=\"1.8\" stroke-linejoin=\"round\">\n";
  for (const Polyline& pl : display.polylines()) {
    std::vector<Vec3> pts;
    pts.reserve(pl.points.size());
    for (const Vec3& p : pl.points)
      if (drawable(p)) pts.push_back(p);
    const Loop drawn = flat(v, pts);
    const char* rgb = colour_of(pl.colour).rgb;
    if (drawn.size() >= 2)
      out += "<path stroke=\"" + std::string(rgb) + "\" d=\"" + path_of(drawn, false) + "\"/>\n";
    // A dot for each point, as long as the dots stay apart.
    const Point2* last = nullptr;
    for (const Point2& p : drawn) {
      if (last != nullptr && &p != &drawn.back() && std::hypot(p.x - last->x, p.y - last->y) < kDotSpacing &&
          drawn.size() > 64)
        continue;
      out += "<circle cx=\"" + f2(p.x) + "\" cy=\"" + f2(p.y) + "\" r=\"1.7\" fill=\"" + rgb +
             "\" stroke=\"none\"/>\n";
      last = &p;
    }
  }
  out += "</g>\n";

  // Labels: the names picks use, on what is in view; the legend lists the
  // rest.
  std::vector<std::string> hidden;
  std::vector<bool> labelled(m.surfaces.size(), false);
  std::string labels;
  // Faces in view choose their places first, the nearest first.
  std::vector<Point2> placed;
  for (size_t k = faces.size(); k-- > 0;) {
    const FaceDraw& f = faces[k];
    if (!f.front) continue;
    Point2 at{};
    if (!label_place(faces, k, flat(v, f.label_at), placed, &at)) continue;
    placed.push_back(at);
    labelled[f.surface] = true;
    labels += "<text class=\"label surface\" x=\"" + f2(at.x) + "\" y=\"" + f2(at.y + 3) + "\">" +
              xml(m.surfaces[f.surface].name) + "</text>\n";
  }
  for (size_t i = 0; i < m.surfaces.size(); ++i)
    if (!labelled[i]) hidden.push_back(m.surfaces[i].name);
  for (size_t i = 0; i < m.edges.size(); ++i) {
    const Edge& e = m.edges[i];
    Vec3 mid = e.curve.point(0.5);
    Point2 at = flat(v, mid);
    if (!edge_point_seen(e, mid)) {
      hidden.push_back(e.name);
      continue;
    }
    labels += "<text class=\"label edge\" x=\"" + f2(at.x) + "\" y=\"" + f2(at.y + 3) + "\">" + xml(e.name) +
              "</text>\n";
  }
  out += "<g id=\"labels\" text-anchor=\"middle\">\n" + labels + "</g>\n";

  // The legend.
  double x = kDrawWidth + 18, y = 30;
  auto line = [&](const std::string& cls, const std::string& text, double indent = 0) {
    out += "<text class=\"" + cls + "\" x=\"" + f2(x + indent) + "\" y=\"" + f2(y) + "\">" + xml(text) +
           "</text>\n";
    y += cls == "head" ? 18 : 16;
  };
  out += "<g id=\"legend\">\n";
  line("head", "Model");
  line("legend", std::to_string(m.features.size()) + " features, " + std::to_string(m.surfaces.size()) +
                     " surfaces, " + std::to_string(m.edges.size()) + " edges");
  for (size_t i = 0; i < m.features.size(); ++i) {
    const Feature& f = m.features[i];
    std::string text = f.name + " " + (f.label.empty() ? feature_type_name(f.type) : f.label) + " (type " +
                       std::to_string(f.type) + "): ";
    for (size_t k = 0; k < f.surfaces.size(); ++k) text += (k ? " " : "") + m.surfaces[f.surfaces[k]].name;
    line("legend", text, 8);
  }
  y += 8;
  line("head", "Highlighted");
  if (display.highlights().empty()) line("legend", "nothing", 8);
  for (const Highlight& hl : display.highlights()) {
    out += "<rect x=\"" + f2(x + 8) + "\" y=\"" + f2(y - 9) + "\" width=\"14\" height=\"10\" fill=\"" +
           colour_of(hl.colour).rgb + "\" stroke=\"#343a40\" stroke-width=\"0.5\"/>\n";
    bool in_view = true;
    if (hl.item.kind == Model::ItemKind::kSurface) in_view = labelled[hl.item.index];
    line("legend", m.item_text(hl.item) + ", colour " + colour_text(hl.colour) + (in_view ? "" : ", hidden"),
         28);
  }
  y += 8;
  line("head", "Drawn");
  if (display.polylines().empty()) line("legend", "nothing", 8);
  const size_t shown = display.polylines().size() > 14 ? 13 : display.polylines().size();
  for (size_t i = 0; i < shown; ++i) {
    const Polyline& pl = display.polylines()[i];
    out += "<line x1=\"" + f2(x + 8) + "\" y1=\"" + f2(y - 4) + "\" x2=\"" + f2(x + 22) + "\" y2=\"" +
           f2(y - 4) + "\" stroke=\"" + colour_of(pl.colour).rgb + "\" stroke-width=\"2\"/>\n";
    line("legend",
         "polyline " + std::to_string(i + 1) + ": " + std::to_string(pl.points.size()) +
             (pl.points.size() == 1 ? " point" : " points") + ", colour " + colour_text(pl.colour),
         28);
  }
  if (shown < display.polylines().size())
    line("legend", "and " + std::to_string(display.polylines().size() - shown) + " more polylines", 28);
  y += 8;
  line("head", "Key");
  line("legend", "S: surface, E: edge, F: feature (pick names)", 8);
  // Hidden faces are drawn first, so that the faces in view cover them.
  if (!hidden.empty()) {
    y += 8;
    line("head", "Not in view");
    for (size_t i = 0; i < hidden.size(); i += 10) {
      std::string text;
      for (size_t k = i; k < hidden.size() && k < i + 10; ++k) text += (k > i ? " " : "") + hidden[k];
      line("legend", text, 8);
    }
  }
  out += "</g>\n";
  out += "</svg>\n";
  const std::string real_height = f2(std::max(kDrawHeight, y + 12));
  for (size_t at = out.find(height); at != std::string::npos; at = out.find(height, at + real_height.size()))
    out.replace(at, height.size(), real_height);
  return out;
}

bool write_svg_file(const std::string& path, const Model& model, const Display& display, std::string* error) {
  std::string text = svg_picture(model, display);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    *error = "cannot write the picture " + quoted(path) + ": the file cannot be opened";
    return false;
  }
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  file.close();
  if (!file) {
    *error = "cannot write the picture " + quoted(path) + ": writing failed";
    return false;
  }
  return true;
}

}  // namespace tevhost
