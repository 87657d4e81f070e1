// The 3D page as the host writes it: the model, the highlights and the
// drawings the page's script reads, texts that cannot end its script
// early, faces without meshes named, nothing fetched from elsewhere, and
// the same page for the same session.
#include "view/html.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <string>
#include <vector>

#include "grid_model.h"
#include "model/demo_part.h"
#include "model/model_json.h"
#include "view/display.h"

namespace {

// Counts occurrences that may overlap, because each search starts one character after the last
// hit; for example, "aa" occurs twice in "aaa".
size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The JSON the page's script reads.
rapidjson::Document page_data(const std::string& page) {
  // The page's data is the text between this opening tag and the first "</script>" after it.
  const std::string open = "<script type=\"application/json\" id=\"page-data\">";
  size_t from = page.find(open);
  EXPECT_NE(from, std::string::npos);
  from += open.size();
  rapidjson::Document data;
  data.Parse(page.substr(from, page.find("</script>", from) - from).c_str());
  // A parse error fails the test, but the document is still returned for the caller's checks.
  EXPECT_FALSE(data.HasParseError());
  return data;
}

// A member or item as text ("<not a text>" when it is none).
std::string text_of(const rapidjson::Value& v) { return v.IsString() ? v.GetString() : "<not a text>"; }
// An array of numbers.
std::vector<double> numbers_of(const rapidjson::Value& v) {
  std::vector<double> out;
  if (v.IsArray())
    for (const rapidjson::Value& n : v.GetArray()) out.push_back(n.IsNumber() ? n.GetDouble() : std::nan(""));
  return out;
}
// Narrows a size_t index to rapidjson's SizeType, which its operator[] takes.
rapidjson::SizeType at(size_t i) { return static_cast<rapidjson::SizeType>(i); }

// Gives every test an empty Display whose output goes to a temporary file. The members are
// declared in the order they are built: the file, then the Output on it, then the Display on that
// Output.
class Page : public ::testing::Test {
 protected:
  Page() : out_(std::tmpfile()), output_(out_), display_(output_) {}
  ~Page() override { std::fclose(out_); }
  std::FILE* out_;
  tevhost::Output output_;
  tevhost::Display display_;
};

TEST_F(Page, HoldsTheModelHighlightsAndDrawings) {
  tevhost::Model model = tevhost::demo_part();
  const int hole = 1;  // F2
  // Highlights feature F2 in colour 8 and edge E1 in colour 4, and draws one polyline of two
  // points in colour 9.
  display_.highlight(model, {tevhost::Model::ItemKind::kFeature, hole}, 8);
  display_.highlight(model, {tevhost::Model::ItemKind::kEdge, 0}, 4);
  display_.draw_polyline({{0, 0, 0}, {1, 2, 3}}, 9);
  const std::string page = tevhost::html_page(model, display_);
  const rapidjson::Document data = page_data(page);

  ASSERT_EQ(data["faces"].Size(), model.surfaces.size()) << "the demo part has a mesh on every face";
  EXPECT_TRUE(data["unmeshed"].Empty());
  for (size_t i = 0; i < model.surfaces.size(); ++i) {
    const rapidjson::Value& face = data["faces"][at(i)];
    const tevhost::Surface& s = model.surfaces[i];
    EXPECT_EQ(text_of(face["name"]), s.name);
    EXPECT_EQ(text_of(face["label"]), s.label);
    // Points and triangles are flat arrays of three numbers per entry.
    EXPECT_EQ(face["points"].Size(), 3 * s.mesh.points.size());
    EXPECT_EQ(face["triangles"].Size(), 3 * s.mesh.triangles.size());
    const bool of_hole = s.feature == hole;
    // Only faces of the highlighted feature carry a colour; every other face has null.
    EXPECT_EQ(face["colour"].IsNull(), !of_hole) << s.name << ": a feature's highlight colours its faces";
    if (of_hole) {
      EXPECT_EQ(text_of(face["colour"]), "#f76707");
    }
  }
  ASSERT_EQ(data["edges"].Size(), model.edges.size());
  EXPECT_EQ(text_of(data["edges"][0u]["name"]), "E1");
  EXPECT_EQ(text_of(data["edges"][0u]["colour"]), tevhost::colour_of(4).rgb);
  EXPECT_TRUE(data["edges"][1u]["colour"].IsNull()) << "a feature's highlight leaves its edges";
  // At least 6 numbers, three per point, means E1 has at least two points.
  EXPECT_GE(data["edges"][0u]["points"].Size(), 6u);
  ASSERT_EQ(data["polylines"].Size(), 1u);
  EXPECT_EQ(numbers_of(data["polylines"][0u]["points"]), (std::vector<double>{0, 0, 0, 1, 2, 3}));
  EXPECT_EQ(text_of(data["polylines"][0u]["colour"]), "#0c8599");
  ASSERT_EQ(data["highlights"].Size(), 2u);
  // The highlights keep the order of the highlight calls, so the feature's highlight comes first.
  EXPECT_EQ(text_of(data["highlights"][0u]["item"]), model.item_text({tevhost::Model::ItemKind::kFeature, hole}));

  EXPECT_EQ(tevhost::html_page(model, display_), page) << "the same session, the same page";
}

TEST_F(Page, OpensOfflineAndTextsCannotEndItsScripts) {
  tevhost::Model model = tevhost::demo_part();
  // A name holding "</script>" must not close the data script; the count of three below would
  // change if it did.
  model.name = "</script><script>alert(1)</script>";
  model.surfaces[0].label = "a \"quoted\" <b>label</b>\n";
  const double nan = std::nan("");
  // Of these three points, only (1, 2, 3) is expected to reach the page.
  display_.draw_polyline({{nan, 0, 0}, {1, 2, 3}, {1e300, 0, 0}}, 9);
  const std::string page = tevhost::html_page(model, display_);
  // The import map, the data and the page's script: three scripts.
  EXPECT_EQ(count_of(page, "</script>"), 3u);
  EXPECT_EQ(count_of(page, "<script"), 3u);
  const rapidjson::Document data = page_data(page);
  EXPECT_EQ(text_of(data["model"]), model.name);
  EXPECT_EQ(text_of(data["faces"][0u]["label"]), model.surfaces[0].label);
  EXPECT_EQ(numbers_of(data["polylines"][0u]["points"]), (std::vector<double>{1, 2, 3})) << "points the page cannot show are left out";
  // Everything is in the page: nothing loaded from a file or the network.
  for (const char* fetch : {" src=", " href=", "import(\"http", "from \"http"})
    EXPECT_EQ(page.find(fetch), std::string::npos) << fetch;
  // The three.js library is embedded in the page as a base64 data: URL in the import map.
  EXPECT_NE(page.find("\"three\":\"data:text/javascript;base64,"), std::string::npos);
}

TEST_F(Page, FacesWithoutMeshesAreNamedNotDrawn) {
  bool ok = false;
  // A 2 x 2 grid has 4 faces and 12 edges: 3 rows of 2 across plus 3 columns of 2 along.
  tevhost::Model model = hosttest::grid_model(2, false, &ok);
  ASSERT_TRUE(ok);
  // Clearing every mesh leaves all faces with nothing to draw.
  for (tevhost::Surface& s : model.surfaces) s.mesh = {};
  const rapidjson::Document data = page_data(tevhost::html_page(model, display_));
  EXPECT_TRUE(data["faces"].Empty());
  ASSERT_EQ(data["unmeshed"].Size(), model.surfaces.size());
  EXPECT_EQ(text_of(data["unmeshed"][0u]), model.surfaces[0].name);
  // The grid was built without edge polylines, yet every edge is still listed.
  EXPECT_EQ(data["edges"].Size(), model.edges.size()) << "edges are drawn all the same";
}

}  // namespace
