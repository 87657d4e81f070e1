#include "view/svg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/text_file.h"
#include "base/text_util.h"
#include "view/depth_buffer.h"
#include "view/picture_faces.h"

namespace tevhost {

namespace {

using picture::Box;
using picture::Cover;
using picture::FaceDraw;
using picture::flat;
using picture::Loop;
using picture::Point2;
using picture::Region;
using picture::View;

constexpr double kDrawWidth = 640;  // the model's part of the picture
constexpr double kDrawHeight = 540;
constexpr double kLegendWidth = 360;
constexpr double kMargin = 36;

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

// Dots of a drawn polyline are drawn this far apart at least.
constexpr double kDotSpacing = 4;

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

std::string path_of(const std::vector<Loop>& loops) {
  std::string path;
  for (const Loop& loop : loops) path += (path.empty() ? "" : " ") + path_of(loop, true);
  return path;
}

std::string shade(double light, bool front) {
  // A blue-grey, lighter where the face turns to the light.
  double f = front ? 0.72 + 0.30 * light : 0.62;
  auto c = [&](double base) { return std::clamp(static_cast<int>(std::lround(base * f)), 0, 255); };
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c(214), c(222), c(232));
  return buf;
}

// Models with more items than this are labelled thinly: only what is
// large enough on the picture to hold a label, and what is highlighted.
constexpr size_t kFewItems = 300;
// How far (in picture units) a label of a thinly labelled model keeps from
// its face's outline and from other labels, and how long an edge must be
// on the picture to get one.
constexpr double kThinRoom = 9;
constexpr double kThinEdge = 90;
// Long lists of the legend are cut after this many entries.
constexpr size_t kLegendLines = 20;
// The legend's lines hold about this many characters.
constexpr size_t kLegendChars = 54;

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
// lands, if that is in view (and fallback allowed). False when no place is
// found.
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
  if (!found && use_fallback && shows(fallback)) *place = fallback, found = true;
  return found;
}

// Cells of the depth buffer, in picture units: a quarter of a unit square.
constexpr double kCell = 0.5;

// Whether the picture can tell what is in view cell by cell: every face
// has a mesh to fill the depth buffer with.
bool all_meshed(const Model& m) {
  if (m.surfaces.empty()) return false;
  for (const Surface& s : m.surfaces)
    if (s.mesh.triangles.empty()) return false;
  return true;
}

// The depth buffer of every face's mesh, turned to the viewer or not.
picture::DepthBuffer face_depths(const Model& m, const View& v, const Box& box) {
  picture::DepthBuffer buffer(box, kCell);
  for (size_t i = 0; i < m.surfaces.size(); ++i) {
    const Mesh& mesh = m.surfaces[i].mesh;
    for (const std::array<int, 3>& t : mesh.triangles) {
      if (t[0] < 0 || t[1] < 0 || t[2] < 0) continue;
      std::array<Point2, 3> corners;
      std::array<double, 3> depths;
      for (int k = 0; k < 3; ++k) corners[k] = flat(v, mesh.points[t[k]]), depths[k] = v.depth(mesh.points[t[k]]);
      buffer.add_triangle(corners, depths, static_cast<int>(i));
    }
  }
  return buffer;
}

// "1,234".
std::string count_text(size_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

std::string svg_picture(const Model& m, const Display& display) {
  View v;
  // Every edge's points, once: the edge's own tessellation where it has
  // one (it matches the meshes of the faces beside it), else its curve.
  std::vector<std::vector<Vec3>> fine;
  fine.reserve(m.edges.size());
  for (const Edge& e : m.edges)
    fine.push_back(e.has_tessellation && e.tessellation.size() >= 2 ? e.tessellation : e.curve.fine());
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

  HighlightColours highlighted = highlight_colours(m, display);
  const std::vector<int>& surface_colour = highlighted.surfaces;
  const std::vector<int>& edge_colour = highlighted.edges;

  const std::vector<FaceDraw> faces = picture::draw_faces(m, v, fine);
  const Cover cover(faces);
  // With a mesh on every face, what is in view is decided cell by cell by
  // a depth buffer of the meshes, and each face is drawn only where it
  // shows; without, by the drawing order and what later faces cover.
  const bool buffered = all_meshed(m);
  // Cells centred on the picture's pixels and between them.
  Box area;
  area.add({-kCell / 2, -kCell / 2});
  area.add({kDrawWidth, kDrawHeight});
  const picture::DepthBuffer buffer = face_depths(m, v, buffered ? area : Box{});
  std::vector<Region> seen(m.surfaces.size());
  if (buffered)
    for (auto& [face, loops] : buffer.outlines())
      seen[static_cast<size_t>(face)] = Region(std::move(loops), true);
  // Depths closer than this are the same place: three cells, in the
  // model's units, and the model's tolerance.
  const double slack = 3 * kCell / v.scale + m.tolerance;
  std::vector<size_t> position(m.surfaces.size());
  std::vector<bool> front(m.surfaces.size(), false);
  for (size_t k = 0; k < faces.size(); ++k)
    position[faces[k].surface] = k, front[faces[k].surface] = faces[k].front;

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
      "  .outline { fill: none; }\n"
      "  .mesh { stroke-width: 0.5; stroke-linejoin: round; fill-rule: nonzero; }\n"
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

  // Where each face shows, for clipping it.
  if (buffered) {
    out += "<defs>\n";
    for (size_t i = 0; i < m.surfaces.size(); ++i)
      out += "<clipPath id=\"in-view-" + m.surfaces[i].name + "\"><path fill-rule=\"nonzero\" d=\"" +
             path_of(seen[i].loops()) + "\"/></clipPath>\n";
    out += "</defs>\n";
  }

  // The view, for tools that hold the picture against the model: a
  // point's picture x is ox + scale * (p . r), y is oy - scale * (p . u).
  char view[96];
  std::snprintf(view, sizeof view, "%.17g %.17g %.17g", v.scale, v.ox, v.oy);
  out += "<g id=\"faces\" data-view=\"" + std::string(view) + "\">\n";
  for (const FaceDraw& f : faces) {
    const Surface& s = m.surfaces[f.surface];
    const int colour = surface_colour[f.surface];
    if (buffered) out += "<g clip-path=\"url(#in-view-" + s.name + ")\">\n";
    // Closes the clipping group of a face.
    const std::string end = buffered ? "</g>\n" : "";
    if (f.meshed && f.front) {
      // The triangles that face the viewer, in their shades, then the
      // face's outline.
      for (const picture::Shade& sh : f.shades) {
        const std::string fill = shade(sh.light, true);
        out += "<path class=\"mesh\" fill=\"" + fill + "\" stroke=\"" + fill + "\" d=\"" +
               path_of(sh.region.loops()) + "\"/>\n";
      }
      if (colour >= 0)
        out += "<path class=\"mesh\" fill=\"" + std::string(colour_of(colour).rgb) +
               "\" fill-opacity=\"0.78\" stroke=\"none\" d=\"" + path_of(f.region.loops()) + "\"/>\n";
      out += "<path class=\"face outline\" id=\"" + s.name + "\" d=\"" + path_of(f.loops) + "\"/>\n" + end;
      continue;
    }
    const std::string path = path_of(f.region.loops());
    std::string fill = shade(picture::lighting(f.normal), f.front);
    out += "<path class=\"face" + std::string(f.front ? "" : " hidden") + "\" id=\"" + s.name + "\" fill=\"" +
           fill + "\" d=\"" + path + "\"/>\n";
    if (colour >= 0)
      out += "<path class=\"face\" fill=\"" + std::string(colour_of(colour).rgb) +
             "\" fill-opacity=\"0.78\" d=\"" + path + "\"/>\n";
    out += end;
  }
  out += "</g>\n";

  // Whether a point of an edge is in view: on a face in view that turns to
  // the viewer there, and not covered by a face drawn after that one.
  auto edge_point_seen = [&](const Edge& e, const Vec3& p) {
    const Point2 at = flat(v, p);
    if (buffered) return buffer.shows(at, v.depth(p), slack, e.surfaces);
    for (int s : e.surfaces)
      if (s >= 0 && front[s] && picture::faces_at(m, m.surfaces[s], p, v.d) &&
          !cover.covered(position[s], at, e.surfaces))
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

  // The edges, where faces hide them, in the hidden style: the faces drew
  // the rest.
  if (buffered) {
    out += "<g id=\"hidden-edges\">\n";
    for (size_t i = 0; i < m.edges.size(); ++i) {
      const std::vector<Vec3>& pts = fine[i];
      for (size_t from = 0; from < pts.size();) {
        const bool shown = edge_point_seen(m.edges[i], pts[from]);
        size_t to = from + 1;
        while (to < pts.size() && edge_point_seen(m.edges[i], pts[to]) == shown) ++to;
        if (!shown) {
          // The hidden run reaches to the points in view on either side.
          std::vector<Vec3> run(pts.begin() + (from > 0 ? from - 1 : 0),
                                pts.begin() + std::min(to + 1, pts.size()));
          if (run.size() >= 2)
            out += "<path class=\"face hidden outline\" d=\"" + path_of(flat(v, run), false) + "\"/>\n";
        }
        from = to;
      }
    }
    out += "</g>\n";
  }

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
  // rest. A model of many items gets labels only where they fit, and on
  // what is highlighted.
  const bool thin = m.surfaces.size() + m.edges.size() > kFewItems;
  std::vector<std::string> hidden;
  size_t hidden_surfaces = 0, hidden_edges = 0;
  std::vector<bool> labelled(m.surfaces.size(), false);
  std::string labels;
  std::vector<Point2> placed;
  std::vector<Box> taken;  // the boxes of the labels placed
  auto place_face = [&](size_t k, bool highlighted) {
    const FaceDraw& f = faces[k];
    // Where the face shows: its cells in the buffer, or its region where
    // no later face covers it.
    const Region& region = buffered ? seen[f.surface] : f.region;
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
    if (!label_place(region, shows, flat(v, f.label_at), placed, taken, m.surfaces[f.surface].name, room, apart,
                     !thin || highlighted || large, &at))
      return;
    placed.push_back(at);
    taken.push_back(label_box(at, m.surfaces[f.surface].name));
    labelled[f.surface] = true;
    labels += "<text class=\"label surface\" x=\"" + f2(at.x) + "\" y=\"" + f2(at.y + 3) + "\">" +
              xml(m.surfaces[f.surface].name) + "</text>\n";
  };
  // Highlighted faces first, then the others, the nearest first.
  if (thin)
    for (size_t k = faces.size(); k-- > 0;)
      if (surface_colour[faces[k].surface] >= 0) place_face(k, true);
  for (size_t k = faces.size(); k-- > 0;) place_face(k, false);
  for (size_t i = 0; i < m.surfaces.size(); ++i)
    if (!labelled[i]) hidden.push_back(m.surfaces[i].name), ++hidden_surfaces;
  for (size_t i = 0; i < m.edges.size(); ++i) {
    const Edge& e = m.edges[i];
    Vec3 mid = e.curve.point(0.5);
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
      if (shown) placed.push_back(at);
    }
    if (!shown) {
      hidden.push_back(e.name), ++hidden_edges;
      continue;
    }
    // Where the label at the middle would cover another, the nearest place
    // along the edge in view where it covers none.
    for (int k = 1; k < 20 && overlaps(label_box(at, e.name), taken); ++k) {
      // 0.45, 0.55, 0.4, 0.6, ...
      const double t = 0.5 + (k % 2 ? -1 : 1) * 0.05 * ((k + 1) / 2);
      const Vec3 p = e.curve.point(t);
      if (edge_point_seen(e, p) && !overlaps(label_box(flat(v, p), e.name), taken)) at = flat(v, p);
    }
    // Else just above or below the middle.
    const Point2 middle = flat(v, mid);
    for (double dy : {-10.0, 10.0, -20.0, 20.0})
      if (overlaps(label_box(at, e.name), taken) && !overlaps(label_box({middle.x, middle.y + dy}, e.name), taken))
        at = {middle.x, middle.y + dy};
    taken.push_back(label_box(at, e.name));
    labels += "<text class=\"label edge\" x=\"" + f2(at.x) + "\" y=\"" + f2(at.y + 3) + "\">" + xml(e.name) +
              "</text>\n";
  }
  out += "<g id=\"labels\" text-anchor=\"middle\">\n" + labels + "</g>\n";

  // Whether any of an item shows: a surface where the buffer has it (or,
  // without one, where it is labelled), an edge at any of its points, a
  // feature by its surfaces.
  auto surface_in_view = [&](int i) { return buffered ? !seen[i].loops().empty() : labelled[i]; };
  auto item_in_view = [&](const Model::ItemRef& item) {
    switch (item.kind) {
      case Model::ItemKind::kSurface:
        return surface_in_view(item.index);
      case Model::ItemKind::kEdge:
        for (const Vec3& p : fine[item.index])
          if (edge_point_seen(m.edges[item.index], p)) return true;
        return false;
      case Model::ItemKind::kFeature:
        for (int s : m.features[item.index].surfaces)
          if (surface_in_view(s)) return true;
        return false;
      case Model::ItemKind::kNone:
        break;
    }
    return false;
  };

  // The legend.
  double x = kDrawWidth + 18, y = 30;
  auto line = [&](const std::string& cls, const std::string& text, double indent = 0) {
    out += "<text class=\"" + cls + "\" x=\"" + f2(x + indent) + "\" y=\"" + f2(y) + "\">" + xml(text) +
           "</text>\n";
    y += cls == "head" ? 18 : 16;
  };
  // How many of a long list are shown: all of a short one.
  auto shown_of = [](size_t n, size_t most) { return n > most + most / 4 ? most : n; };
  out += "<g id=\"legend\">\n";
  line("head", "Model");
  line("legend", std::to_string(m.features.size()) + " features, " + std::to_string(m.surfaces.size()) +
                     " surfaces, " + std::to_string(m.edges.size()) + " edges");
  const size_t features_shown = shown_of(m.features.size(), kLegendLines);
  for (size_t i = 0; i < features_shown; ++i) {
    const Feature& f = m.features[i];
    std::string text = f.name + " " + (f.label.empty() ? feature_type_name(f.type) : f.label) + " (type " +
                       std::to_string(f.type) + "): ";
    // As many of its surfaces as the line holds.
    std::string all = text;
    for (size_t k = 0; k < f.surfaces.size() && all.size() <= kLegendChars; ++k)
      all += (k ? " " : "") + m.surfaces[f.surfaces[k]].name;
    if (all.size() > kLegendChars) {
      const std::string more = " and " + count_text(f.surfaces.size()) + " more";
      size_t k = 0;
      for (; k < f.surfaces.size(); ++k) {
        const std::string name = (k ? " " : "") + m.surfaces[f.surfaces[k]].name;
        if (text.size() + name.size() + more.size() > kLegendChars) break;
        text += name;
      }
      all = text + " and " + count_text(f.surfaces.size() - k) + " more";
    }
    line("legend", all, 8);
  }
  if (features_shown < m.features.size()) {
    // The rest by type: "and 2,029 more features: 2,029 of type 911 (hole)".
    std::map<int, size_t> types;
    for (size_t i = features_shown; i < m.features.size(); ++i) ++types[m.features[i].type];
    line("legend", "and " + count_text(m.features.size() - features_shown) + " more features:", 8);
    for (const auto& [type, n] : types)
      line("legend",
           count_text(n) + " of type " + std::to_string(type) + " (" + feature_type_name(type) + ")", 16);
  }
  y += 8;
  line("head", "Highlighted");
  if (display.highlights().empty()) line("legend", "nothing", 8);
  const size_t highlights_shown = shown_of(display.highlights().size(), kLegendLines);
  for (size_t i = 0; i < highlights_shown; ++i) {
    const Highlight& hl = display.highlights()[i];
    out += "<rect x=\"" + f2(x + 8) + "\" y=\"" + f2(y - 9) + "\" width=\"14\" height=\"10\" fill=\"" +
           colour_of(hl.colour).rgb + "\" stroke=\"#343a40\" stroke-width=\"0.5\"/>\n";
    line("legend",
         m.item_text(hl.item) + ", colour " + colour_text(hl.colour) + (item_in_view(hl.item) ? "" : ", not in view"),
         28);
  }
  if (highlights_shown < display.highlights().size())
    line("legend",
         "and " + count_text(display.highlights().size() - highlights_shown) + " more highlighted items", 28);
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
  if (!hidden.empty() && !thin) {
    y += 8;
    line("head", "Not in view");
    for (size_t i = 0; i < hidden.size(); i += 10) {
      std::string text;
      for (size_t k = i; k < hidden.size() && k < i + 10; ++k) text += (k > i ? " " : "") + hidden[k];
      line("legend", text, 8);
    }
  } else if (!hidden.empty()) {
    y += 8;
    line("head", "Not labelled");
    line("legend",
         count_text(hidden_surfaces) + " surfaces and " + count_text(hidden_edges) + " edges: hidden, or too",
         8);
    line("legend", "small on the picture to hold a label", 8);
  }
  out += "</g>\n";
  out += "</svg>\n";
  const std::string real_height = f2(std::max(kDrawHeight, y + 12));
  for (size_t at = out.find(height); at != std::string::npos; at = out.find(height, at + real_height.size()))
    out.replace(at, height.size(), real_height);
  return out;
}

bool write_svg_file(const std::string& path, const Model& model, const Display& display, std::string* error) {
  std::string why;
  if (write_text_file(path, svg_picture(model, display), &why)) return true;
  *error = "cannot write the picture " + quoted(path) + ": " + why;
  return false;
}

}  // namespace tevhost
