/*
 * Turns a model and its display state into one SVG document, drawn from the picture layout that
 * picture::lay_out_picture computes for them. SvgWriter appends every element to a single string
 * in a fixed order: header, faces, edges, polylines, labels, then the legend, so later elements
 * paint over earlier ones. The legend advances a running y position, and the total height is known
 * only after it is written. The header therefore writes a placeholder that picture() replaces at
 * the end. The free helpers format numbers, escape text, build path data and compute face shades.
 */
#include "view/svg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "view/picture_layout.h"

namespace tevhost {

namespace {

using picture::FaceDraw;
using picture::Loop;
using picture::Point2;
using picture::View;

using picture::kDrawHeight;
using picture::kDrawWidth;
using picture::kMargin;
// Width of the legend column to the right of the drawing; the legend's text starts 18 units into
// it.
constexpr double kLegendWidth = 360;

// Near-zero values are printed as 0.0, so -0.001 gives "0.00" rather than "-0.00".
std::string f2(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", std::fabs(v) < 0.005 ? 0.0 : v);
  return buf;
}

// Escapes the characters that would end text or a double-quoted attribute value; every attribute
// this file writes is double-quoted.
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

// The first point gets "M" and the rest "L", each followed by a space. A closed loop ends in "Z";
// an open one loses its trailing space, so (0,0),(1,2) gives "M0.00 0.00 L1.00 2.00". An empty
// loop gives an empty string.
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

// Joins the closed loops into one path, so the fill rule of the element that uses it decides how
// the inner loops cut holes.
std::string path_of(const std::vector<Loop>& loops) {
  std::string path;
  for (const Loop& loop : loops) path += (path.empty() ? "" : " ") + path_of(loop, true);
  return path;
}

// Front faces scale the base colour by 0.72 + 0.30 * light; light 1 gives 1.02 and "#dae2ed". Back
// faces use a flat 0.62, giving "#858a90". The clamp keeps every channel inside 0..255 whatever
// light is.
std::string shade(double light, bool front) {
  // A blue-grey, lighter where the face turns to the light.
  double f = front ? 0.72 + 0.30 * light : 0.62;
  auto c = [&](double base) { return std::clamp(static_cast<int>(std::lround(base * f)), 0, 255); };
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c(214), c(222), c(232));
  return buf;
}

// Long lists of the legend are cut after this many entries.
constexpr size_t kLegendLines = 20;
// The legend's lines hold about this many characters.
constexpr size_t kLegendChars = 54;

// "1,234".
std::string count_text(size_t n) {
  // Puts a comma before each digit whose remaining digit count is a multiple of three: for
  // 1234567, commas go before i = 1 (6 left) and i = 4 (3 left), giving "1,234,567".
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}


// Each part of the picture, from its layout.
class SvgWriter {
 public:
  // Keeps references only, so the model, display and layout must outlive the writer.
  SvgWriter(const Model& m, const Display& display, const picture::PictureLayout& layout)
      : m_(m), display_(display), layout_(layout) {}

  // Call once: out_ is moved out at the end. The height is the larger of the drawing height and
  // the legend's last line plus 12. The placeholder appears four times in the header: the svg
  // height, the viewBox and both background rects. After each replacement the search resumes past
  // the inserted text.
  std::string picture() {
    head();
    faces();
    edges();
    polylines();
    labels();
    legend();
    out_ += "</svg>\n";
    const std::string real_height = f2(std::max(kDrawHeight, y_ + 12));
    for (size_t at = out_.find(kHeight); at != std::string::npos; at = out_.find(kHeight, at + real_height.size()))
      out_.replace(at, std::string_view(kHeight).size(), real_height);
    return std::move(out_);
  }

 private:
  // The height depends on the legend; it is filled in at the end.
  static constexpr const char* kHeight = "@HEIGHT@";

  // The viewBox matches width and height, so one user unit is one pixel of the layout.
  void head() {
    const double width = kDrawWidth + kLegendWidth;
    const std::string height = kHeight;
    out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + f2(width) + "\" height=\"" + height +
            "\" viewBox=\"0 0 " + f2(width) + " " + height +
            "\" font-family=\"DejaVu Sans, Arial, sans-serif\">\n";
    out_ += "<title>" + xml("tevhost: " + m_.name) + "</title>\n";
    out_ +=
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
    out_ += "<rect x=\"0\" y=\"0\" width=\"" + f2(width) + "\" height=\"" + height + "\" fill=\"#ffffff\"/>\n";
    out_ += "<rect x=\"" + f2(kDrawWidth) + "\" y=\"0\" width=\"" + f2(kLegendWidth) + "\" height=\"" + height +
            "\" fill=\"#f8f9fa\"/>\n";
    out_ += "<text x=\"" + f2(kMargin) + "\" y=\"30\" font-size=\"16\" font-weight=\"bold\" fill=\"#212529\">" +
            xml(m_.name) + "</text>\n";
    out_ += "<text x=\"" + f2(kMargin) +
            "\" y=\"46\" font-size=\"10\" fill=\"#868e96\">axonometric view from front, "
            "right and above; +X to the lower right, +Y to the upper right, +Z up</text>\n";
  }

  // With a buffered layout, each surface gets a clip path named after it. The path is built from
  // in_view, indexed by surface number, with a nonzero fill so that overlapping loops all count as
  // visible. %.17g prints the view's doubles with enough digits to read them back exactly.
  void faces() {
    const bool buffered = layout_.buffered;
    // Where each face shows, for clipping it.
    if (buffered) {
      out_ += "<defs>\n";
      for (size_t i = 0; i < m_.surfaces.size(); ++i)
        out_ += "<clipPath id=\"in-view-" + m_.surfaces[i].name + "\"><path fill-rule=\"nonzero\" d=\"" +
                path_of(layout_.in_view[i].loops()) + "\"/></clipPath>\n";
      out_ += "</defs>\n";
    }
    // The view, for tools that hold the picture against the model: a
    // point's picture x is ox + scale * (p . r), y is oy - scale * (p . u).
    const View& v = layout_.view;
    char view[96];
    std::snprintf(view, sizeof view, "%.17g %.17g %.17g", v.scale, v.ox, v.oy);
    out_ += "<g id=\"faces\" data-view=\"" + std::string(view) + "\">\n";
    for (const FaceDraw& f : layout_.faces) {
      const Surface& s = m_.surfaces[f.surface];
      const int colour = layout_.colours.surfaces[f.surface];
      if (buffered) out_ += "<g clip-path=\"url(#in-view-" + s.name + ")\">\n";
      // Closes the clipping group of a face.
      const std::string end = buffered ? "</g>\n" : "";
      // A meshed front face draws its triangles, then an optional colour overlay, then its
      // outline, and skips the flat-face path below. Each triangle is stroked in its own fill
      // colour so that neighbouring triangles meet without a light seam.
      if (f.meshed && f.front) {
        // The triangles that face the viewer, in their shades, then the
        // face's outline.
        for (const picture::Shade& sh : f.shades) {
          const std::string fill = shade(sh.light, true);
          out_ += "<path class=\"mesh\" fill=\"" + fill + "\" stroke=\"" + fill + "\" d=\"" +
                  path_of(sh.region.loops()) + "\"/>\n";
        }
        // A negative colour means the surface is not highlighted; a highlighted one gets its
        // colour at 0.78 opacity over the shading.
        if (colour >= 0)
          out_ += "<path class=\"mesh\" fill=\"" + std::string(colour_of(colour).rgb) +
                  "\" fill-opacity=\"0.78\" stroke=\"none\" d=\"" + path_of(f.region.loops()) + "\"/>\n";
        out_ += "<path class=\"face outline\" id=\"" + s.name + "\" d=\"" + path_of(f.loops) + "\"/>\n" + end;
        continue;
      }
      const std::string path = path_of(f.region.loops());
      std::string fill = shade(picture::lighting(f.normal), f.front);
      // Back faces take the hidden class, so their outline is dashed grey.
      out_ += "<path class=\"face" + std::string(f.front ? "" : " hidden") + "\" id=\"" + s.name + "\" fill=\"" +
              fill + "\" d=\"" + path + "\"/>\n";
      if (colour >= 0)
        out_ += "<path class=\"face\" fill=\"" + std::string(colour_of(colour).rgb) +
                "\" fill-opacity=\"0.78\" d=\"" + path + "\"/>\n";
      out_ += end;
    }
    out_ += "</g>\n";
  }

  // Runs out of view use a thinner dashed stroke. The conditional string closes the stroke value
  // itself and leaves the stroke-dasharray value open for the following "\" d=\"" to close.
  void edges() {
    // Highlighted edges over the faces: solid where in view, dashed where a
    // face hides them.
    out_ += "<g id=\"highlighted-edges\" fill=\"none\" stroke-width=\"3.2\" stroke-linecap=\"round\">\n";
    for (const picture::EdgeRun& run : layout_.highlighted_runs)
      out_ += "<path stroke=\"" + std::string(colour_of(layout_.colours.edges[run.edge]).rgb) +
              (run.in_view ? "" : "\" stroke-width=\"1.6\" stroke-dasharray=\"4 3") + "\" d=\"" +
              path_of(run.points, false) + "\"/>\n";
    out_ += "</g>\n";
    // The edges, where faces hide them, in the hidden style: the faces drew
    // the rest.
    if (!layout_.buffered) return;
    out_ += "<g id=\"hidden-edges\">\n";
    for (const picture::EdgeRun& run : layout_.hidden_runs)
      out_ += "<path class=\"face hidden outline\" d=\"" + path_of(run.points, false) + "\"/>\n";
    out_ += "</g>\n";
  }

  void polylines() {
    out_ += "<g id=\"polylines\" fill=\"none\" stroke-width=\"1.8\" stroke-linejoin=\"round\">\n";
    for (const picture::DrawnPolyline& pl : layout_.polylines) {
      const char* rgb = colour_of(pl.colour).rgb;
      // A single point makes no path; the polyline's dots are still drawn below.
      if (pl.path.size() >= 2)
        out_ += "<path stroke=\"" + std::string(rgb) + "\" d=\"" + path_of(pl.path, false) + "\"/>\n";
      for (const Point2& p : pl.dots)
        out_ += "<circle cx=\"" + f2(p.x) + "\" cy=\"" + f2(p.y) + "\" r=\"1.7\" fill=\"" + rgb +
                "\" stroke=\"none\"/>\n";
    }
    out_ += "</g>\n";
  }

  void labels() {
    out_ += "<g id=\"labels\" text-anchor=\"middle\">\n";
    for (const picture::Label& l : layout_.labels)
      out_ += "<text class=\"label " + std::string(l.surface ? "surface" : "edge") + "\" x=\"" + f2(l.at.x) +
              "\" y=\"" + f2(l.at.y + 3) + "\">" + xml(l.text) + "</text>\n";
    out_ += "</g>\n";
  }

  // y_ is the baseline of the line being written. A heading advances it by 18, any other line by
  // 16.
  void line(const std::string& cls, const std::string& text, double indent = 0) {
    out_ += "<text class=\"" + cls + "\" x=\"" + f2(x_ + indent) + "\" y=\"" + f2(y_) + "\">" + xml(text) +
            "</text>\n";
    y_ += cls == "head" ? 18 : 16;
  }

  // Names, ten to a line.
  void name_lines(const std::vector<std::string>& names) {
    // Groups names ten to a line, so 25 names give lines of 10, 10 and 5.
    for (size_t i = 0; i < names.size(); i += 10) {
      std::string text;
      for (size_t k = i; k < names.size() && k < i + 10; ++k) text += (k > i ? " " : "") + names[k];
      line("legend", text, 8);
    }
  }

  void legend() {
    // How many of a long list are shown: all of a short one.
    auto shown_of = [](size_t n, size_t most) { return n > most + most / 4 ? most : n; };
    out_ += "<g id=\"legend\">\n";
    line("head", "Model");
    line("legend", std::to_string(m_.features.size()) + " features, " + std::to_string(m_.surfaces.size()) +
                       " surfaces, " + std::to_string(m_.edges.size()) + " edges");
    const size_t features_shown = shown_of(m_.features.size(), kLegendLines);
    for (size_t i = 0; i < features_shown; ++i) {
      const Feature& f = m_.features[i];
      std::string text = f.name + " " + (f.label.empty() ? feature_type_name(f.type) : f.label) + " (type " +
                         std::to_string(f.type) + "): ";
      // As many of its surfaces as the line holds.
      std::string all = text;
      // This loop can overshoot the limit by the last name appended; that overshoot is what
      // switches to the shortened form below.
      for (size_t k = 0; k < f.surfaces.size() && all.size() <= kLegendChars; ++k)
        all += (k ? " " : "") + m_.surfaces[f.surfaces[k]].name;
      if (all.size() > kLegendChars) {
        // The room for the tail is measured with the total surface count, which has at least as
        // many digits as the count left over. The rebuilt line therefore still fits when the real
        // remainder is written.
        const std::string more = " and " + count_text(f.surfaces.size()) + " more";
        size_t k = 0;
        for (; k < f.surfaces.size(); ++k) {
          const std::string name = (k ? " " : "") + m_.surfaces[f.surfaces[k]].name;
          if (text.size() + name.size() + more.size() > kLegendChars) break;
          text += name;
        }
        all = text + " and " + count_text(f.surfaces.size() - k) + " more";
      }
      line("legend", all, 8);
    }
    if (features_shown < m_.features.size()) {
      // The rest by type: "and 2,029 more features: 2,029 of type 911 (hole)".
      std::map<int, size_t> types;
      // std::map lists the remaining types in ascending order of type code.
      for (size_t i = features_shown; i < m_.features.size(); ++i) ++types[m_.features[i].type];
      line("legend", "and " + count_text(m_.features.size() - features_shown) + " more features:", 8);
      for (const auto& [type, n] : types)
        line("legend", count_text(n) + " of type " + std::to_string(type) + " (" + feature_type_name(type) + ")",
             16);
    }
    y_ += 8;
    line("head", "Highlighted");
    const std::vector<Highlight>& highlights = display_.highlights();
    if (highlights.empty()) line("legend", "nothing", 8);
    const size_t highlights_shown = shown_of(highlights.size(), kLegendLines);
    for (size_t i = 0; i < highlights_shown; ++i) {
      const Highlight& hl = highlights[i];
      // The swatch spans y_ - 9 to y_ + 1, so it sits on the baseline of the text line that
      // follows. highlight_in_view is read at the same index as highlights.
      out_ += "<rect x=\"" + f2(x_ + 8) + "\" y=\"" + f2(y_ - 9) + "\" width=\"14\" height=\"10\" fill=\"" +
              colour_of(hl.colour).rgb + "\" stroke=\"#343a40\" stroke-width=\"0.5\"/>\n";
      line("legend",
           m_.item_text(hl.item) + ", colour " + colour_text(hl.colour) +
               (layout_.highlight_in_view[i] ? "" : ", not in view"),
           28);
    }
    if (highlights_shown < highlights.size())
      line("legend", "and " + count_text(highlights.size() - highlights_shown) + " more highlighted items", 28);
    y_ += 8;
    line("head", "Drawn");
    const std::vector<Polyline>& polylines = display_.polylines();
    if (polylines.empty()) line("legend", "nothing", 8);
    // Beyond 14 polylines only 13 are listed, so the closing "and N more" line always stands for
    // at least two.
    const size_t shown = polylines.size() > 14 ? 13 : polylines.size();
    for (size_t i = 0; i < shown; ++i) {
      const Polyline& pl = polylines[i];
      out_ += "<line x1=\"" + f2(x_ + 8) + "\" y1=\"" + f2(y_ - 4) + "\" x2=\"" + f2(x_ + 22) + "\" y2=\"" +
              f2(y_ - 4) + "\" stroke=\"" + colour_of(pl.colour).rgb + "\" stroke-width=\"2\"/>\n";
      line("legend",
           "polyline " + std::to_string(i + 1) + ": " + std::to_string(pl.points.size()) +
               (pl.points.size() == 1 ? " point" : " points") + ", colour " + colour_text(pl.colour),
           28);
    }
    if (shown < polylines.size())
      line("legend", "and " + std::to_string(polylines.size() - shown) + " more polylines", 28);
    y_ += 8;
    line("head", "Key");
    line("legend", "S: surface, E: edge, F: feature (pick names)", 8);
    // The sections below are written only when they have entries; each is separated from the one
    // before by 8 units.
    if (!layout_.not_in_view.empty()) {
      y_ += 8;
      line("head", "Not in view");
      name_lines(layout_.not_in_view);
    }
    if (!layout_.no_room.empty()) {
      y_ += 8;
      line("head", "In view, no room for a label");
      name_lines(layout_.no_room);
    }
    if (layout_.surfaces_not_labelled + layout_.edges_not_labelled > 0) {
      y_ += 8;
      line("head", "Not labelled");
      line("legend",
           count_text(layout_.surfaces_not_labelled) + " surfaces and " + count_text(layout_.edges_not_labelled) +
               " edges: hidden, or too",
           8);
      line("legend", "small on the picture to hold a label", 8);
    }
    out_ += "</g>\n";
  }

  const Model& m_;
  const Display& display_;
  const picture::PictureLayout& layout_;
  std::string out_;
  // The legend's lines start 18 units into the legend column, with the first baseline at y 30.
  double x_ = kDrawWidth + 18, y_ = 30;  // where the legend's next line goes
};

}  // namespace

// The layout is a temporary that lives until the end of this full expression, so the writer's
// reference to it stays valid throughout picture().
std::string svg_picture(const Model& m, const Display& display) {
  return SvgWriter(m, display, picture::lay_out_picture(m, display)).picture();
}

}  // namespace tevhost
