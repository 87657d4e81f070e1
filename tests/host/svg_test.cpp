// The picture: well-formed, the same for the same session, with every
// pick name, the highlighted items and drawn polylines in their colours
// and in the legend.
#include "view/svg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "grid_model.h"
#include "model/demo_part.h"
#include "model/model_json.h"
#include "support/temp_dir.h"
#include "view/display.h"

namespace {

// Elements open and close in order, attribute values are quoted, text has
// no bare '<' or '&'. Returns what is wrong, or "".
std::string xml_problem(const std::string& s) {
  std::vector<std::string> open;
  size_t i = 0;
  if (s.rfind("<?xml", 0) != 0) return "no XML declaration";
  i = s.find("?>") + 2;
  while (i < s.size()) {
    if (s[i] == '&') {
      size_t semi = s.find(';', i);
      if (semi == std::string::npos || semi - i > 6) return "bare & at " + std::to_string(i);
      i = semi + 1;
      continue;
    }
    if (s[i] != '<') {
      ++i;
      continue;
    }
    size_t end = i + 1;
    char quote = 0;
    while (end < s.size() && (quote || s[end] != '>')) {
      if (quote && s[end] == quote)
        quote = 0;
      else if (!quote && (s[end] == '"' || s[end] == '\''))
        quote = s[end];
      else if (!quote && s[end] == '<')
        return "'<' inside a tag at " + std::to_string(end);
      ++end;
    }
    if (end >= s.size()) return "unterminated tag at " + std::to_string(i);
    std::string tag = s.substr(i + 1, end - i - 1);
    if (tag.empty()) return "empty tag";
    if (tag[0] == '/') {
      std::string name = tag.substr(1);
      if (open.empty() || open.back() != name) return "closing " + name + " that is not open";
      open.pop_back();
    } else if (tag.back() != '/') {
      open.push_back(tag.substr(0, tag.find_first_of(" \n\t")));
    }
    i = end + 1;
  }
  if (!open.empty()) return open.back() + " never closed";
  return "";
}

// Every word of the picture's texts.
std::set<std::string> words(const std::string& svg) {
  std::set<std::string> out;
  for (size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
    size_t start = svg.find('>', at) + 1;
    size_t end = svg.find("</text>", start);
    std::string text = svg.substr(start, end - start) + " ";
    for (size_t b = 0, e; (e = text.find(' ', b)) != std::string::npos; b = e + 1)
      if (e > b) out.insert(text.substr(b, e - b));
  }
  return out;
}

size_t count_of(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

class Picture : public ::testing::Test {
 protected:
  void SetUp() override { file_ = std::tmpfile(); }
  void TearDown() override { std::fclose(file_); }
  std::FILE* file_ = nullptr;
};

TEST_F(Picture, ShowsTheModelHighlightsAndDrawings) {
  tevhost::Output out(file_);
  tevhost::Display display(out);
  tevhost::Model model = tevhost::demo_part();
  display.highlight(model, {tevhost::Model::ItemKind::kSurface, 0}, 8);  // S1 top face
  display.highlight(model, {tevhost::Model::ItemKind::kEdge, 21}, 4);    // E22
  display.highlight(model, {tevhost::Model::ItemKind::kFeature, 2}, 6);  // F3 round: its surface S4
  display.draw_polyline({{35, 40, 12}, {30, 45, 12}, {25, 40, 12}}, 9);
  std::string svg = tevhost::svg_picture(model, display);

  EXPECT_EQ(xml_problem(svg), "");
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
  // Every face drawn, every pick name shown: on the picture where it is in
  // view (the top face, the front, the hole's rim), else in the legend.
  std::set<std::string> shown = words(svg);
  for (const tevhost::Surface& s : model.surfaces) {
    EXPECT_NE(svg.find("id=\"" + s.name + "\""), std::string::npos) << s.name;
    EXPECT_EQ(shown.count(s.name), 1u) << s.name;
  }
  for (const tevhost::Edge& e : model.edges) EXPECT_EQ(shown.count(e.name), 1u) << e.name;
  for (const char* in_view : {"S1", "S3", "E1", "E22", "E6"})
    EXPECT_NE(svg.find(std::string(">") + in_view + "</text>"), std::string::npos) << in_view;
  EXPECT_NE(svg.find(">Not in view</text>"), std::string::npos);
  // The bottom, back and left; and the bottom rims of the notch (E11) and
  // of the hole (E24) at their middles, which the top face hides.
  EXPECT_NE(svg.find(">S2 S8 S9 E11 E13 E14 E21 E24 E25</text>"), std::string::npos) << "not in view";
  // In their colours: the top face and the round filled, the rim edge
  // stroked, the polyline with its three points.
  EXPECT_EQ(count_of(svg, "fill=\"#f76707\" fill-opacity"), 1u);
  EXPECT_EQ(count_of(svg, "fill=\"#1c7ed6\" fill-opacity"), 1u);
  EXPECT_EQ(count_of(svg, "<path stroke=\"#e03131\""), 1u);
  EXPECT_EQ(count_of(svg, "<path stroke=\"#0c8599\""), 1u);
  EXPECT_EQ(count_of(svg, "r=\"1.7\" fill=\"#0c8599\""), 3u);
  // The legend.
  EXPECT_NE(svg.find(">S1 (top face), colour 8 (highlight)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">E22 (hole rim top), colour 4 (red)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">polyline 1: 3 points, colour 9 (drawing)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">F2 hole (type 911): S10</text>"), std::string::npos);

  // The same session, the same picture.
  EXPECT_EQ(tevhost::svg_picture(model, display), svg);
}

// The box around the points of one loop (from 0) of a face's path.
struct Box2 {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  bool holds(double x, double y) const { return x > x0 && x < x1 && y > y0 && y < y1; }
};
Box2 loop_box(std::string d, size_t index) {
  size_t start = 0;
  for (size_t i = 0; i <= index; ++i) start = d.find('M', i == 0 ? 0 : start + 1);
  std::string loop = d.substr(start, d.find('Z', start) - start);
  for (char& c : loop)
    if (c == 'M' || c == 'L') c = ' ';
  std::istringstream in(loop);
  Box2 box;
  for (double x, y; in >> x >> y;)
    box.x0 = std::min(box.x0, x), box.x1 = std::max(box.x1, x), box.y0 = std::min(box.y0, y),
    box.y1 = std::max(box.y1, y);
  return box;
}
std::string attribute(const std::string& svg, const std::string& element_start, const std::string& name) {
  size_t at = svg.find(element_start);
  if (at == std::string::npos) return {};
  size_t from = svg.find(" " + name + "=\"", at) + name.size() + 3;
  return svg.substr(from, svg.find('"', from) - from);
}

// The labels on the picture of the demo part, of the knob (a part of
// meshes) and of a grid of faces too small on the picture for all their
// labels: no
// two cover each other, by the boxes their texts take, and every name is
// on the picture or in the legend, once.
TEST_F(Picture, LabelsDoNotCoverEachOther) {
  tevhost::Model knob;
  std::string error;
  ASSERT_TRUE(tevhost::load_model_text(
      tevtest::read_file(std::string(TEVHOST_TEST_SOURCE_DIR) + "/models/knob.json"), "knob.json", &knob, &error))
      << error;
  bool ok = false;
  const tevhost::Model grid = hosttest::grid_model(9, true, &ok);
  ASSERT_TRUE(ok);
  const tevhost::Model demo = tevhost::demo_part();
  for (const tevhost::Model* model : std::vector<const tevhost::Model*>{&knob, &demo, &grid}) {
    const tevhost::Model& m = *model;
    SCOPED_TRACE(m.name);
    tevhost::Output out(file_);
    tevhost::Display display(out);
    // A drawing far off leaves the grid a small part of the picture.
    if (model == &grid) display.draw_polyline({{0, 0, 0}, {60, 60, 0}}, 9);
    const std::string svg = tevhost::svg_picture(m, display);
    const std::set<std::string> shown = words(svg);
    for (const tevhost::Surface& s : m.surfaces) EXPECT_EQ(shown.count(s.name), 1u) << s.name;
    for (const tevhost::Edge& e : m.edges) EXPECT_EQ(shown.count(e.name), 1u) << e.name;
    if (model == &grid) {
      EXPECT_NE(svg.find(">In view, no room for a label</text>"), std::string::npos);
    }
    struct Label {
      std::string text;
      double x0, x1, y0, y1;
    };
    std::vector<Label> labels;
    for (size_t at = svg.find("<text class=\"label"); at != std::string::npos;
         at = svg.find("<text class=\"label", at + 1)) {
      const std::string tag = svg.substr(at);
      const double x = std::stod(attribute(tag, "<text", "x")), y = std::stod(attribute(tag, "<text", "y"));
      const size_t start = tag.find('>') + 1;
      const std::string text = tag.substr(start, tag.find('<', start) - start);
      const double half = 2.9 * static_cast<double>(text.size());
      labels.push_back({text, x - half, x + half, y - 7, y + 2});
    }
    EXPECT_GT(labels.size(), 10u);
    for (size_t i = 0; i < labels.size(); ++i)
      for (size_t k = i + 1; k < labels.size(); ++k) {
        const Label &a = labels[i], &b = labels[k];
        EXPECT_FALSE(a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1) << a.text << " and " << b.text;
      }
  }
}

TEST_F(Picture, AHoleDeeperThanItIsWideShowsOnlyItsOpening) {
  // The example plate made 12 thick: its hole (radius 4) is deeper than it
  // is wide, and its bottom rim lies behind the top face.
  std::string text = tevtest::read_file(std::string(TEVHOST_TEST_SOURCE_DIR) + "/models/square_plate.json");
  for (size_t at = text.find(", 5]"); at != std::string::npos; at = text.find(", 5]", at))
    text.replace(at, 4, ", 12]");
  tevhost::Model model;
  std::string error;
  ASSERT_TRUE(tevhost::load_model_text(text, "deep.json", &model, &error)) << error;
  tevhost::Output out(file_);
  tevhost::Display display(out);
  std::string svg = tevhost::svg_picture(model, display);

  // The hole's wall is drawn before the top face it is seen through.
  size_t wall = svg.find("id=\"S7\""), top = svg.find("id=\"S1\"");
  ASSERT_NE(wall, std::string::npos);
  EXPECT_LT(wall, top);
  // The bottom rim has no label on the picture and is listed as not in view.
  EXPECT_EQ(svg.find(">E14</text>"), std::string::npos);
  EXPECT_NE(svg.find(">S2 S5 S6 E7 E8 E12 E14</text>"), std::string::npos)
      << svg.substr(svg.find("Not in view"));
  // The wall's label lies in the opening: inside the box of the top face's
  // second loop, the hole's rim as drawn.
  Box2 opening = loop_box(attribute(svg, "id=\"S1\"", "d"), 1);
  size_t label = svg.find(">S7</text>");
  ASSERT_NE(label, std::string::npos);
  size_t tag = svg.rfind("<text", label);
  double x = std::stod(attribute(svg.substr(tag), "<text", "x"));
  double y = std::stod(attribute(svg.substr(tag), "<text", "y")) - 3;
  EXPECT_TRUE(opening.holds(x, y)) << x << " " << y << " not in " << opening.x0 << ".." << opening.x1 << " x "
                                   << opening.y0 << ".." << opening.y1;
  // The top rim is labelled.
  EXPECT_NE(svg.find(">E13</text>"), std::string::npos);
}

TEST_F(Picture, LargeGeometryIsDrawnAtThePicturesResolution) {
  // A face bounded by a spline through 20,000 points and a line, and a
  // polyline of a million points drawn over it.
  tevhost::Model model;
  model.name = "large";
  model.features.push_back({"", "", 0, 917, {}, {}});
  tevhost::Edge spline;
  spline.curve.kind = tevhost::CurveKind::kSpline;
  const int n = 20000;
  for (int i = 0; i < n; ++i) spline.curve.points.push_back({100.0 * i / (n - 1), 5 * std::sin(i * 0.1), 0});
  spline.curve.points.back() = {100, 0, 0};
  spline.curve.points.front() = {0, 0, 0};
  tevhost::Edge back;
  back.curve.from = {100, 0, 0};
  back.curve.to = {0, 0, 0};
  model.edges = {spline, back};
  model.contours.push_back({"", -1, {0, 1}});
  tevhost::Surface face;
  face.feature = 0;
  face.contours = {0};
  model.surfaces.push_back(face);
  tevhost::ModelFault fault;
  ASSERT_TRUE(model.finish(&fault)) << fault.text;

  tevhost::Output out(file_);
  tevhost::Display display(out);
  std::vector<tevhost::Vec3> points;
  for (int i = 0; i < 1000000; ++i) points.push_back({100.0 * i / 999999, 3 * std::sin(i * 0.001), 2});
  display.draw_polyline(std::move(points), 9);
  std::string svg = tevhost::svg_picture(model, display);

  EXPECT_EQ(xml_problem(svg), "");
  EXPECT_NE(svg.find(">polyline 1: 1000000 points, colour 9 (drawing)</text>"), std::string::npos);
  // Its size follows the picture: points closer than a fraction of a
  // picture unit are merged, dots are drawn only where they stay apart.
  EXPECT_LT(svg.size(), 3000000u);
  EXPECT_LT(count_of(svg, "<circle"), 2000u);
  EXPECT_GT(count_of(svg, "<circle"), 10u);
}

TEST_F(Picture, TextsAreEscapedAndBadPointsLeftOut) {
  tevhost::Output out(file_);
  tevhost::Display display(out);
  tevhost::Model model = tevhost::demo_part();
  model.name = "<plate> & \"co\"";
  model.surfaces[0].label = "a<b";
  display.highlight(model, {tevhost::Model::ItemKind::kSurface, 0}, 8);
  const double nan = 0.0 / 0.0;
  display.draw_polyline({{nan, 0, 0}, {1, 2, 3}, {1e300, 0, 0}}, 9);
  display.draw_polyline({}, 9);
  std::string svg = tevhost::svg_picture(model, display);
  EXPECT_EQ(xml_problem(svg), "");
  EXPECT_NE(svg.find("&lt;plate&gt; &amp; &quot;co&quot;"), std::string::npos);
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  EXPECT_EQ(svg.find("inf"), std::string::npos);
  // The far point does not shrink the model to nothing: the model still
  // spans most of the drawing.
  EXPECT_NE(svg.find("r=\"1.7\""), std::string::npos);
  EXPECT_EQ(svg.find("e+"), std::string::npos);
}

tevhost::Model grid(int n) {
  bool ok = false;
  tevhost::Model m = hosttest::grid_model(n, false, &ok);
  EXPECT_TRUE(ok);
  return m;
}

TEST_F(Picture, FacesWithMeshesAreDrawnFromThem) {
  tevhost::Output out(file_);
  tevhost::Display display(out);
  tevhost::Model model = grid(3);
  display.highlight(model, {tevhost::Model::ItemKind::kSurface, 4}, 8);
  std::string svg = tevhost::svg_picture(model, display);
  EXPECT_EQ(xml_problem(svg), "");
  // Each face: its triangles in one shade (a flat grid), the highlight
  // over the middle one, and its outline.
  EXPECT_EQ(count_of(svg, "<path class=\"mesh\" fill=\"#"), 9u + 1u);
  EXPECT_EQ(count_of(svg, "fill=\"#f76707\" fill-opacity=\"0.78\""), 1u);
  EXPECT_EQ(count_of(svg, "<path class=\"face outline\""), 9u);
  for (int i = 1; i <= 9; ++i) EXPECT_NE(svg.find("id=\"S" + std::to_string(i) + "\""), std::string::npos);
  // The two triangles of a face make one region: four corners, not six.
  size_t at = svg.find("<path class=\"mesh\"");
  std::string d = attribute(svg.substr(at), "<path", "d");
  EXPECT_EQ(count_of(d, "L"), 3u) << d;
  EXPECT_EQ(count_of(d, "M"), 1u) << d;
}

TEST_F(Picture, AModelOfThousandsOfFacesIsLabelledWhereLabelsFit) {
  tevhost::Output out(file_);
  tevhost::Display display(out);
  tevhost::Model model = grid(40);  // 1,600 faces of a few picture units, 3,280 edges
  display.highlight(model, {tevhost::Model::ItemKind::kSurface, 820}, 8);
  display.highlight(model, {tevhost::Model::ItemKind::kEdge, 5}, 4);
  std::string svg = tevhost::svg_picture(model, display);
  EXPECT_EQ(xml_problem(svg), "");
  // The highlighted items are labelled; the small faces and edges are not,
  // and the legend counts them.
  EXPECT_NE(svg.find(">S821</text>"), std::string::npos);
  EXPECT_NE(svg.find(">E6</text>"), std::string::npos);
  EXPECT_LT(count_of(svg, "class=\"label"), 20u);
  EXPECT_NE(svg.find(">Not labelled</text>"), std::string::npos);
  EXPECT_NE(svg.find(">1,599 surfaces and 3,279 edges: hidden, or too</text>"), std::string::npos);
  EXPECT_EQ(svg.find(">Not in view</text>"), std::string::npos);
  // Every face is still drawn and named.
  EXPECT_EQ(count_of(svg, "<path class=\"face outline\""), 1600u);
}

TEST_F(Picture, TheLegendOfAModelOfManyFeaturesIsCut) {
  tevhost::Output out(file_);
  tevhost::Display display(out);
  tevhost::Model model = grid(6);
  // A feature for every face but the first, each highlighted.
  for (size_t i = 1; i < model.surfaces.size(); ++i) {
    model.features.push_back({"", "hole " + std::to_string(i), 0, 911, {}, {}});
    model.surfaces[i].feature = static_cast<int>(i);
  }
  tevhost::ModelFault fault;
  ASSERT_TRUE(model.finish(&fault)) << fault.text;
  for (size_t i = 1; i < model.features.size(); ++i)
    display.highlight(model, {tevhost::Model::ItemKind::kFeature, static_cast<int>(i)}, 8);
  std::string svg = tevhost::svg_picture(model, display);
  EXPECT_EQ(xml_problem(svg), "");
  EXPECT_NE(svg.find(">F20 hole 19 (type 911): S20</text>"), std::string::npos);
  EXPECT_EQ(svg.find(">F21 hole 20"), std::string::npos);
  EXPECT_NE(svg.find(">and 16 more features:</text>"), std::string::npos);
  EXPECT_NE(svg.find(">16 of type 911 (hole)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">and 15 more highlighted items</text>"), std::string::npos);
}

}  // namespace
