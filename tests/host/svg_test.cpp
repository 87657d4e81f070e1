// The picture: well-formed, the same for the same session, with every
// pick name, the highlighted items and drawn polylines in their colours
// and in the legend.
#include "view/svg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "model/demo_part.h"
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
  EXPECT_NE(svg.find(">S2 S8 S9 E13 E14 E21 E25</text>"), std::string::npos) << "the bottom, back and left";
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

TEST_F(Picture, FileThatCannotBeWritten) {
  tevhost::Output out(file_);
  tevhost::Display display(out);
  tevhost::Model model = tevhost::demo_part();
  std::string error;
  EXPECT_FALSE(tevhost::write_svg_file("/nonexistent/dir/picture.svg", model, display, &error));
  EXPECT_EQ(error, "cannot write the picture \"/nonexistent/dir/picture.svg\": the file cannot be opened");
}

}  // namespace
