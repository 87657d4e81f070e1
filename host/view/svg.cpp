#include "view/svg.h"

#include <algorithm>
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

// A contour as one closed run of points: each edge turned to continue
// from where the one before ended.
std::vector<Vec3> loop_points(const Model& m, const Contour& contour) {
  std::vector<Vec3> out;
  const std::vector<int>& edges = contour.edges;
  for (size_t k = 0; k < edges.size(); ++k) {
    std::vector<Vec3> p = m.edges[edges[k]].curve.fine();
    if (out.empty()) {
      if (edges.size() > 1) {
        std::vector<Vec3> next = m.edges[edges[1]].curve.fine();
        double to_end = std::min(distance(p.back(), next.front()), distance(p.back(), next.back()));
        double to_start = std::min(distance(p.front(), next.front()), distance(p.front(), next.back()));
        if (to_start < to_end) std::reverse(p.begin(), p.end());
      }
      out = p;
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
bool turned_to(const Model& m, const Surface& s, const Vec3& d) {
  switch (s.kind) {
    case SurfaceKind::kPlane:
      return dot(s.normal, d) > 1e-9;
    case SurfaceKind::kCylinder:
      for (int c : s.contours)
        for (const Vec3& p : loop_points(m, m.contours[c]))
          if (faces_at(s, p, d)) return true;
      return false;
    case SurfaceKind::kExtrusion:
      for (int k = 0; k <= 32; ++k)
        if (dot(m.evaluate(s, k / 32.0, 0).normal, d) > 1e-9) return true;
      return false;
  }
  return false;
}

std::string path_of(const View& v, const std::vector<Vec3>& points, bool closed) {
  std::string d;
  for (size_t i = 0; i < points.size(); ++i)
    d += (i == 0 ? "M" : "L") + f2(v.x(points[i])) + " " + f2(v.y(points[i])) + " ";
  if (closed && !d.empty())
    d += "Z";
  else if (!d.empty())
    d.pop_back();
  return d;
}

std::string shade(double light, bool front) {
  // A blue-grey, lighter where the face turns to the light.
  double f = front ? 0.72 + 0.30 * light : 0.62;
  auto c = [&](double base) { return std::clamp(static_cast<int>(std::lround(base * f)), 0, 255); };
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c(214), c(222), c(232));
  return buf;
}

struct Point2 {
  double x, y;
};

struct FaceDraw {
  int surface;
  bool front;
  double depth;
  std::string path;
  Vec3 label_at;                           // where a pick lands on the face
  Vec3 normal;                             // the face's normal there
  std::vector<std::vector<Point2>> loops;  // the contours as drawn
};

double segment_distance(Point2 p, Point2 a, Point2 b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
  double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return std::sqrt(ex * ex + ey * ey);
}

// Inside the face as filled (even-odd over all its contours).
bool inside(const std::vector<std::vector<Point2>>& loops, Point2 p) {
  bool in = false;
  for (const auto& loop : loops)
    for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++)
      if ((loop[i].y > p.y) != (loop[j].y > p.y) &&
          p.x < (loop[j].x - loop[i].x) * (p.y - loop[i].y) / (loop[j].y - loop[i].y) + loop[i].x)
        in = !in;
  return in;
}

// A place for a face's label: inside the face as drawn, as far from its
// outline and from labels placed before as a coarse grid finds; the
// fallback is where a pick lands.
Point2 label_place(const FaceDraw& f, Point2 fallback, const std::vector<Point2>& placed) {
  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
  for (const auto& loop : f.loops)
    for (Point2 p : loop)
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  Point2 best = fallback;
  double best_score = 3;  // below this the face is too thin to hold a label
  constexpr int kSteps = 24;
  for (int i = 1; i < kSteps; ++i)
    for (int j = 1; j < kSteps; ++j) {
      Point2 p{x0 + (x1 - x0) * i / kSteps, y0 + (y1 - y0) * j / kSteps};
      if (!inside(f.loops, p)) continue;
      double score = 1e300;
      for (const auto& loop : f.loops)
        for (size_t k = 0, m = loop.size() - 1; k < loop.size(); m = k++)
          score = std::min(score, segment_distance(p, loop[m], loop[k]));
      for (Point2 q : placed) score = std::min(score, std::hypot(p.x - q.x, p.y - q.y) - 6);
      if (score > best_score + 1e-9) best_score = score, best = p;
    }
  return best;
}

}  // namespace

std::string svg_picture(const Model& m, const Display& display) {
  View v;
  // Fit the model and the polylines into the drawing area.
  std::vector<std::vector<Vec3>> edge_points;
  for (const Edge& e : m.edges) edge_points.push_back(e.curve.fine());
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

  // Faces, the far ones first: hidden faces (turned away), then the
  // visible ones from back to front.
  const Vec3 light = unit(Vec3{-0.3, -0.5, 1.0});
  std::vector<FaceDraw> faces;
  std::vector<bool> front(m.surfaces.size(), false);
  for (size_t i = 0; i < m.surfaces.size(); ++i) {
    const Surface& s = m.surfaces[i];
    Surface::Eval e = m.evaluate(s, s.pick_uv[0], s.pick_uv[1]);
    FaceDraw f{static_cast<int>(i), turned_to(m, s, v.d), 0, "", e.xyz, e.normal, {}};
    Vec3 sum{};
    int count = 0;
    for (int c : s.contours) {
      std::vector<Vec3> pts = loop_points(m, m.contours[c]);
      std::vector<Point2> flat;
      for (const Vec3& p : pts) sum = sum + p, ++count, flat.push_back({v.x(p), v.y(p)});
      if (flat.size() >= 3) f.loops.push_back(std::move(flat));
      f.path += (f.path.empty() ? "" : " ") + path_of(v, pts, true);
    }
    f.depth = count ? v.depth((1.0 / count) * sum) : 0;
    front[i] = f.front;
    faces.push_back(std::move(f));
  }
  std::stable_sort(faces.begin(), faces.end(), [](const FaceDraw& a, const FaceDraw& b) {
    if (a.front != b.front) return !a.front;
    return a.depth < b.depth;
  });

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
    std::string fill = shade(std::max(0.0, dot(f.normal, light)), f.front);
    out += "<path class=\"face" + std::string(f.front ? "" : " hidden") + "\" id=\"" + s.name + "\" fill=\"" +
           fill + "\" d=\"" + f.path + "\"/>\n";
    if (surface_colour[f.surface] >= 0)
      out += "<path class=\"face\" fill=\"" + std::string(colour_of(surface_colour[f.surface]).rgb) +
             "\" fill-opacity=\"0.78\" d=\"" + f.path + "\"/>\n";
  }
  out += "</g>\n";

  out += "<g id=\"highlighted-edges\" fill=\"none\" stroke-width=\"3.2\" stroke-linecap=\"round\">\n";
  for (size_t i = 0; i < m.edges.size(); ++i)
    if (edge_colour[i] >= 0)
      out += "<path stroke=\"" + std::string(colour_of(edge_colour[i]).rgb) + "\" d=\"" +
             path_of(v, edge_points[i], false) + "\"/>\n";
  out += "</g>\n";

  out += "<g id=\"polylines\" fill=\"none\" stroke-width=\"1.8\" stroke-linejoin=\"round\">\n";
  for (const Polyline& pl : display.polylines()) {
    std::vector<Vec3> pts;
    for (const Vec3& p : pl.points)
      if (drawable(p)) pts.push_back(p);
    const char* rgb = colour_of(pl.colour).rgb;
    if (pts.size() >= 2)
      out += "<path stroke=\"" + std::string(rgb) + "\" d=\"" + path_of(v, pts, false) + "\"/>\n";
    for (const Vec3& p : pts)
      out += "<circle cx=\"" + f2(v.x(p)) + "\" cy=\"" + f2(v.y(p)) + "\" r=\"1.7\" fill=\"" + rgb +
             "\" stroke=\"none\"/>\n";
  }
  out += "</g>\n";

  // Labels: the names picks use, on what is in view; the legend lists the
  // rest.
  std::vector<std::string> hidden;
  out += "<g id=\"labels\" text-anchor=\"middle\">\n";
  // Visible faces choose their places first, the nearest first.
  std::vector<Point2> placed;
  for (auto it = faces.rbegin(); it != faces.rend(); ++it) {
    const FaceDraw& f = *it;
    if (!f.front) continue;
    const Surface& s = m.surfaces[f.surface];
    Point2 at = label_place(f, {v.x(f.label_at), v.y(f.label_at)}, placed);
    placed.push_back(at);
    out += "<text class=\"label surface\" x=\"" + f2(at.x) + "\" y=\"" + f2(at.y + 3) + "\">" + xml(s.name) +
           "</text>\n";
  }
  for (size_t i = 0; i < m.surfaces.size(); ++i)
    if (!front[i]) hidden.push_back(m.surfaces[i].name);
  for (size_t i = 0; i < m.edges.size(); ++i) {
    const Edge& e = m.edges[i];
    bool seen = false;
    Vec3 mid = e.curve.point(0.5);
    for (int s : e.surfaces) seen = seen || (s >= 0 && front[s] && faces_at(m.surfaces[s], mid, v.d));
    if (!seen) {
      hidden.push_back(e.name);
      continue;
    }
    out += "<text class=\"label edge\" x=\"" + f2(v.x(mid)) + "\" y=\"" + f2(v.y(mid) + 3) + "\">" +
           xml(e.name) + "</text>\n";
  }
  out += "</g>\n";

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
    if (hl.item.kind == Model::ItemKind::kSurface) in_view = front[hl.item.index];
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
