// Model files: a file that makes a model loads into it; a malformed one is
// refused with its place (line and column for bad JSON, the path of the
// member otherwise) and leaves the model it was to replace as it was.
#include "model/model_json.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "model/demo_part.h"
#include "model_text.h"

namespace {

using hosttest::replaced;
using tevhost::load_model_text;
using tevhost::Model;

// A small valid model; the cases below break one thing in it at a time.
const char kTriangle[] = R"({
  "name": "triangle",
  "features": [{"type": 917, "label": "plate"}],
  "edges": [
    {"curve": "line", "from": [0, 0, 0], "to": [10, 0, 0]},
    {"curve": "arc", "center": [0, 0, 0], "from": [10, 0, 0], "to": [0, 10, 0]},
    {"curve": "line", "from": [0, 10, 0], "to": [0, 0, 0]}
  ],
  "surfaces": [
    {"feature": "F1", "kind": "plane", "origin": [0, 0, 0], "normal": [0, 0, 1], "contours": [["E1", "E2", "E3"]]}
  ]
})";

// The loader names edges, surfaces and contours from their place in the file (E2 is the second
// edge, S1/C1 the first contour of S1) and works out an arc's radius and angles from its centre
// and ends.
TEST(ModelFile, ValidFileMakesTheModel) {
  Model m;
  std::string error;
  ASSERT_TRUE(load_model_text(kTriangle, "triangle.json", &m, &error)) << error;
  EXPECT_EQ(m.name, "triangle");
  ASSERT_EQ(m.edges.size(), 3u);
  EXPECT_EQ(m.edges[1].name, "E2");
  EXPECT_EQ(m.edges[1].curve.kind, tevhost::CurveKind::kArc);
  // The radius is the distance from the centre (0, 0, 0) to "from" (10, 0, 0), which is 10.
  EXPECT_DOUBLE_EQ(m.edges[1].curve.radius, 10);
  // "from" lies at angle 0 and "to" (0, 10, 0) at angle pi/2, so the arc spans a quarter turn.
  EXPECT_DOUBLE_EQ(m.edges[1].curve.end_angle - m.edges[1].curve.start_angle, 3.14159265358979323846 / 2);
  EXPECT_EQ(m.surfaces[0].name, "S1");
  EXPECT_EQ(m.contours[0].name, "S1/C1");
  // E1 is used only in S1's contour, so its first side is surface index 0 and its second side
  // stays -1, with no surface there.
  EXPECT_EQ(m.edges[0].surfaces[0], 0);
  EXPECT_EQ(m.edges[0].surfaces[1], -1);
}

// One refused text and a piece of the error it must give; `what` only names the case in the trace.
struct BadCase {
  const char* what;
  std::string text;
  const char* message;  // the error holds this
};

TEST(ModelFile, MalformedFilesAreRefusedWithTheirPlace) {
  // Kept as a std::string so the cases can call substr and replaced on it; the cut-off case keeps
  // only the first 60 characters.
  const std::string t = kTriangle;
  const BadCase cases[] = {
      {"not JSON at all", "features: none",
       "model.json: line 1, column 2: not valid JSON: syntax error while parsing value - invalid literal; "
       "last read: "
       "'fe'"},
      {"cut short", t.substr(0, 60),
       "model.json: line 3, column 37: not valid JSON: syntax error while parsing object separator - "
       "unexpected end "
       "of input; expected ':'"},
      {"a stray comma on line 5", replaced(t, "[10, 0, 0]},", "[10, 0, 0]},,"),
       "model.json: line 5, column 60: not valid JSON"},
      {"an array at the top", "[1, 2]", "at the top level: expected an object, found an array"},
      {"features missing", replaced(t, "\"features\"", "\"feature_list\""),
       "at the top level: the member \"features\" is missing"},
      {"unknown member at the top", replaced(t, "\"name\"", "\"title\""),
       "at title: unknown member \"title\""},
      {"feature type a text", replaced(t, "\"type\": 917", "\"type\": \"hole\""),
       "at features[0].type: expected a whole number, found a text"},
      {"feature type not whole", replaced(t, "\"type\": 917", "\"type\": 9.5"),
       "at features[0].type: expected a whole number, found a number"},
      // The largest 64-bit number once read as -1.
      {"feature type beyond 32 bits", replaced(t, "\"type\": 917", "\"type\": 18446744073709551615"),
       "at features[0].type: the number does not fit 32 bits"},
      {"pick point far out", replaced(t, "\"contours\"", "\"pick_uv\": [0, 1e300], \"contours\""),
       "at surfaces[0].pick_uv[1]: the number must lie within -1e9 and 1e9"},
      {"point with two numbers", replaced(t, "\"to\": [10, 0, 0]", "\"to\": [10, 0]"),
       "at edges[0].to: expected an array of 3 numbers (x, y, z), found an array of 2"},
      {"point with a text", replaced(t, "\"to\": [10, 0, 0]", "\"to\": [10, \"0\", 0]"),
       "at edges[0].to[1]: expected a number, found a text"},
      {"curve missing", replaced(t, "\"curve\": \"line\", \"from\": [0, 0, 0]", "\"from\": [0, 0, 0]"),
       "at edges[0]: the member \"curve\" is missing"},
      {"unknown curve", replaced(t, "\"curve\": \"line\"", "\"curve\": \"bezier\""),
       "at edges[0].curve: unknown curve \"bezier\""},
      {"misspelt member", replaced(t, "\"normal\": [0, 0, 1]", "\"normall\": [0, 0, 1]"),
       "at surfaces[0]: the member \"normal\" is missing"},
      {"member of another curve", replaced(t, "\"to\": [10, 0, 0]}", "\"to\": [10, 0, 0], \"radius\": 3}"),
       "at edges[0].radius: unknown member \"radius\" (known here: curve, label, from, to, tessellation)"},
      {"arc ends at another radius", replaced(t, "\"to\": [0, 10, 0]", "\"to\": [0, 12, 0]"),
       "at edges[1]: not an arc: the start and end points are at different distances from the centre (10 and "
       "12)"},
      {"line of no length", replaced(t, "\"to\": [10, 0, 0]", "\"to\": [0, 0, 0]"),
       "at edges[0]: the line starts where it ends"},
      {"edge the model lacks", replaced(t, "\"E3\"]", "\"E9\"]"),
       "at surfaces[0].contours[0][2]: \"E9\" names no edge (the model has E1 to E3)"},
      {"edge named by number", replaced(t, "\"E3\"]", "3]"),
       "at surfaces[0].contours[0][2]: expected the name of edge (\"E1\"...), found a number"},
      {"feature the model lacks", replaced(t, "\"feature\": \"F1\"", "\"feature\": \"F2\""),
       "at surfaces[0].feature: \"F2\" names no feature (the model has F1 to F1)"},
      {"feature named oddly", replaced(t, "\"feature\": \"F1\"", "\"feature\": \"F01\""),
       "at surfaces[0].feature: \"F01\" names no feature"},
      {"unknown surface kind", replaced(t, "\"kind\": \"plane\"", "\"kind\": \"hyperboloid\""),
       "at surfaces[0].kind: unknown surface kind \"hyperboloid\""},
      {"empty contour", replaced(t, "[\"E1\", \"E2\", \"E3\"]", "[]"),
       "at surfaces[0].contours[0]: a contour needs at least one edge"},
      {"no contours", replaced(t, "[[\"E1\", \"E2\", \"E3\"]]", "[]"),
       "at surfaces[0].contours: a surface needs at least one contour"},
      {"edge beside three surfaces",
       replaced(t, "\"contours\": [[\"E1\", \"E2\", \"E3\"]]",
                "\"contours\": [[\"E1\", \"E2\", \"E3\"], [\"E1\"], [\"E1\"]]"),
       "the model does not hold together: E1 bounds more than two surfaces (S1, S1, S1)"},
      {"normal without length", replaced(t, "\"normal\": [0, 0, 1]", "\"normal\": [0, 0, 0]"),
       "at surfaces[0].normal: the normal has no length"},
      {"another version", replaced(t, "\"name\"", "\"version\": 3, \"name\""),
       "at version: this host reads versions 1 and 2, not 3"},
      {"label not a text", replaced(t, "\"label\": \"plate\"", "\"label\": 5"),
       "at features[0].label: expected a text, found a number"},
      {"coordinate far out", replaced(t, "\"to\": [10, 0, 0]", "\"to\": [1e300, 0, 0]"),
       "at edges[0].to[0]: a coordinate must lie within -1e9 and 1e9"},
      {"radius far out",
       replaced(t, "\"to\": [0, 0, 0]}\n",
                "\"to\": [0, 0, 0]},\n{\"curve\": \"circle\", \"center\": [0, 0, 0], \"radius\": 1e12}\n"),
       "at edges[3].radius: the number must lie within -1e9 and 1e9"},
      {"pick point of one number", replaced(t, "\"contours\"", "\"pick_uv\": [1], \"contours\""),
       "at surfaces[0].pick_uv: expected an array of 2 numbers (u, v)"},
      // Numbers a double cannot hold are refused at their place, as the
      // others are.
      {"number too large", replaced(t, "\"to\": [10, 0, 0]", "\"to\": [10, 1e400, 0]"),
       "at edges[0].to[1]: the number '1e400' is out of range"},
      {"number too small", replaced(t, "\"from\": [0, 10, 0]", "\"from\": [0, -1e318, 0]"),
       "at edges[2].from[1]: the number '-1e318' is out of range"},
      {"number too large at the top", replaced(t, "\"name\": \"triangle\"", "\"name\": 1e999"),
       "at name: the number '1e999' is out of range"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    Model m = tevhost::demo_part();
    std::string error;
    EXPECT_FALSE(load_model_text(c.text, "model.json", &m, &error));
    // The messages are pieces and not whole errors, because most errors also carry a prefix with
    // the file name and place.
    EXPECT_NE(error.find(c.message), std::string::npos) << "error: " << error << "\nwanted: " << c.message;
    // rfind(prefix, 0) == 0 holds only when the error begins with the file name given to the
    // loader, and every case must meet it, including the semantic ones.
    EXPECT_EQ(error.rfind("model.json: ", 0), 0u) << error;
    EXPECT_EQ(m.name, "demo plate") << "a refused file leaves the model as it was";
  }
}

// A square of four lines in the plane z = 0, its corners (0, 0), (S, 0),
// (S, S), (0, S) times the size; the edges and the contour as given.
std::string square(const std::vector<std::string>& edges, const std::string& contour) {
  // Joins the edge texts with a comma and an indent; the first one gets no separator.
  std::string list;
  for (const std::string& e : edges) list += (list.empty() ? "" : ",\n    ") + e;
  // Builds one feature and one plane through the origin with normal +Z. The contour text goes
  // inside "contours": [ ], so it must be one or more JSON arrays of edge names.
  return R"({"features": [{"type": 917}], "edges": [
    )" + list +
         R"(],
  "surfaces": [{"feature": "F1", "kind": "plane", "origin": [0, 0, 0], "normal": [0, 0, 1], "contours": [)" +
         contour + "]}]}";
}
// The JSON object of a line edge; from and to are given as array texts such as "[0, 0, 0]".
std::string line(const std::string& from, const std::string& to) {
  return R"({"curve": "line", "from": )" + from + R"(, "to": )" + to + "}";
}
// The 10 by 10 square run counter-clockwise: each edge ends where the next one starts, and E4 ends
// where E1 starts.
const std::vector<std::string> kSquare = {line("[0, 0, 0]", "[10, 0, 0]"), line("[10, 0, 0]", "[10, 10, 0]"),
                                          line("[10, 10, 0]", "[0, 10, 0]"), line("[0, 10, 0]", "[0, 0, 0]")};
// Takes the list by value, so kSquare keeps its edges; calls can nest to change two edges.
std::vector<std::string> with(std::vector<std::string> edges, size_t i, const std::string& edge) {
  edges[i] = edge;
  return edges;
}

// A cylinder of radius 5 around the Z axis from z = 0 to 10, its face
// bounded the way converted parts bound it: the top circle, the seam
// down, the bottom circle, the seam up again.
const char kSeamedCylinder[] = R"({"features": [{"type": 917}],
  "edges": [{"curve": "circle", "center": [0, 0, 10], "radius": 5},
            {"curve": "line", "from": [5, 0, 0], "to": [5, 0, 10]},
            {"curve": "circle", "center": [0, 0, 0], "radius": 5}],
  "surfaces": [{"feature": "F1", "kind": "cylinder", "origin": [0, 0, 0], "axis": [0, 0, 1], "radius": 5,
                "contours": [["E1", "E2", "E3", "E2"]]}]})";

TEST(ModelContours, ContoursThatDoNotHoldTogetherAreRefusedAtTheirPlace) {
  // Worked cases: with the order E1, E3, the end of E1 is (10, 0, 0), and the nearer end of E3,
  // (10, 10, 0), lies 10 away, while E2 starts right there. In the gap case E3 starts at (10,
  // 10.5, 0), 0.5 from the end of E2. In the plane case E3 rises to z = 0.5.
  const BadCase cases[] = {
      {"edges out of order", square(kSquare, R"(["E1", "E3", "E2", "E4"])"),
       "at surfaces[0].contours[0][1]: E3 does not connect to E1 before it: the nearest end lies 10 away (E2 "
       "does: the edges are out of order)"},
      {"a gap", square(with(kSquare, 2, line("[10, 10.5, 0]", "[0, 10, 0]")), R"(["E1", "E2", "E3", "E4"])"),
       "at surfaces[0].contours[0][2]: E3 does not connect to E2 before it: the nearest end lies 0.5 away"},
      {"not closed", square(kSquare, R"(["E1", "E2", "E3"])"),
       "at surfaces[0].contours[0][2]: the contour does not close: E3 ends 10 away from where E1 starts"},
      {"one edge that is no loop", square(kSquare, R"(["E1", "E2", "E3", "E4"], ["E1"])"),
       "at surfaces[0].contours[1][0]: E1 alone does not close the contour: its ends lie 10 apart"},
      {"an edge leaving the plane",
       square(
           with(with(kSquare, 2, line("[10, 10, 0]", "[0, 10, 0.5]")), 3, line("[0, 10, 0.5]", "[0, 0, 0]")),
           R"(["E1", "E2", "E3", "E4"])"),
       "at surfaces[0].contours[0][2]: E3 leaves the plane of S1: a point of it lies 0.5 off the plane"},
      {"an edge leaving the cylinder",
       replaced(kSeamedCylinder, "\"center\": [0, 0, 0], \"radius\": 5",
                "\"center\": [0, 0, 0], \"radius\": 6"),
       "at surfaces[0].contours[0][2]: E3 leaves the cylinder of S1: a point of it lies 1 off the cylinder"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh model, since these cases do not check that a refused file keeps the old model.
    Model m;
    std::string error;
    EXPECT_FALSE(load_model_text(c.text, "part.json", &m, &error));
    // The place in the file comes first, then the path in it.
    const std::regex place("^part\\.json: line [0-9]+, column [0-9]+: at ");
    // Contour errors carry a line and column as well as the path, and the line and column come
    // first.
    EXPECT_TRUE(std::regex_search(error, place)) << error;
    // Once the line and column are cut out, what remains must equal the expected message exactly,
    // not just contain it.
    EXPECT_EQ(std::regex_replace(error, place, "part.json: at "), std::string("part.json: ") + c.message);
  }
}

TEST(ModelContours, EdgesRunEitherWaySeamsComeTwiceAndEndsMeetWithinTheModelsTolerance) {
  // Texts that must load; they have no error message to match.
  struct Good {
    const char* what;
    std::string text;
  };
  // The same square 1000 times larger, its third corner 0.001 off: within
  // 1e-6 of the model's size (its diagonal, 14142), where 0.1 is not.
  auto big = [](const char* off) {
    // Side 10000. E2 ends at (10000, 10000, 0) and E3 starts at (10000, off, 0), so the gap is off
    // minus 10000. The tolerance is 1e-6 times the diagonal 14142, about 0.014: a gap of 0.001
    // passes and a gap of 0.1 fails.
    return square(
        {line("[0, 0, 0]", "[10000, 0, 0]"), line("[10000, 0, 0]", "[10000, 10000, 0]"),
         line(std::string("[10000, ") + off + ", 0]", "[0, 10000, 0]"), line("[0, 10000, 0]", "[0, 0, 0]")},
        R"(["E1", "E2", "E3", "E4"])");
  };
  // Edges may run either way: a reversed E2 from (10, 10) to (10, 0) still meets E1, because its
  // far end touches E1's end. The reversed list E4, E3, E2, E1 walks the loop clockwise.
  const Good cases[] = {
      {"edges running backwards",
       square(with(with(kSquare, 1, line("[10, 10, 0]", "[10, 0, 0]")), 3, line("[0, 0, 0]", "[0, 10, 0]")),
              R"(["E1", "E2", "E3", "E4"])")},
      {"the first edge backwards",
       square(with(kSquare, 0, line("[10, 0, 0]", "[0, 0, 0]")), R"(["E1", "E2", "E3", "E4"])")},
      {"the loop the other way round", square(kSquare, R"(["E4", "E3", "E2", "E1"])")},
      {"a seam twice", kSeamedCylinder},
      {"ends within the tolerance", big("10000.001")},
  };
  // Each text must load; the error is shown if one does not.
  for (const Good& c : cases) {
    SCOPED_TRACE(c.what);
    Model m;
    std::string error;
    EXPECT_TRUE(load_model_text(c.text, "part.json", &m, &error)) << error;
  }
  Model m;
  std::string error;
  // Loaded again to look at the sides of each edge.
  ASSERT_TRUE(load_model_text(kSeamedCylinder, "part.json", &m, &error)) << error;
  // E2 is the seam: it appears twice in the cylinder's only contour, so surface 0 fills both of
  // its sides.
  EXPECT_EQ(m.edges[1].surfaces[0], 0) << "the seam has the cylinder on both sides";
  EXPECT_EQ(m.edges[1].surfaces[1], 0);
  // The same model and error are reused. A gap of 0.1 is beyond the tolerance of about 0.014, so
  // this load must fail with the distance in the message.
  EXPECT_FALSE(load_model_text(big("10000.1"), "part.json", &m, &error));
  EXPECT_NE(error.find("E3 does not connect to E2 before it: the nearest end lies 0.1 away"),
            std::string::npos)
      << error;
}

TEST(ModelFile, FileThatCannotBeOpened) {
  Model m;
  std::string error;
  // A file that cannot be opened gives an exact message with the path in quotes and no line or
  // column.
  EXPECT_FALSE(tevhost::load_model_file("/nonexistent/part.json", &m, &error));
  EXPECT_EQ(error, "cannot open the model file \"/nonexistent/part.json\"");
}

// Writes the demo part, reads it back and writes it again. Both texts must match, and per edge the
// curve kind, the angles (within 1e-9) and the sides must agree.
TEST(ModelFile, DemoPartWrittenAndReadBackIsTheSame) {
  Model demo = tevhost::demo_part();
  std::string text = tevhost::model_to_json(demo);
  Model back;
  std::string error;
  ASSERT_TRUE(load_model_text(text, "demo.json", &back, &error)) << error;
  // Comparing the text shows that every member written was read back into the model.
  EXPECT_EQ(tevhost::model_to_json(back), text);
  ASSERT_EQ(back.edges.size(), demo.edges.size());
  for (size_t i = 0; i < demo.edges.size(); ++i) {
    const tevhost::Curve& a = demo.edges[i].curve;
    const tevhost::Curve& b = back.edges[i].curve;
    EXPECT_EQ(a.kind, b.kind) << demo.edges[i].name;
    EXPECT_NEAR(a.start_angle, b.start_angle, 1e-9) << demo.edges[i].name;
    EXPECT_NEAR(a.end_angle, b.end_angle, 1e-9) << demo.edges[i].name;
    EXPECT_EQ(demo.edges[i].surfaces, back.edges[i].surfaces) << demo.edges[i].name;
  }
}

TEST(ModelFile, ExampleOfTheDocumentationLoads) {
  Model m;
  std::string error;
  // The directory comes from the TEVHOST_TEST_SOURCE_DIR macro, so the test reads the file in the
  // source tree, not in the build tree.
  ASSERT_TRUE(tevhost::load_model_file(std::string(TEVHOST_TEST_SOURCE_DIR) + "/models/square_plate.json", &m,
                                       &error))
      << error;
  // Fixed counts of that file: two features, seven surfaces, a circle as the thirteenth edge, and
  // two contours on the seventh surface.
  EXPECT_EQ(m.features.size(), 2u);
  EXPECT_EQ(m.surfaces.size(), 7u);
  EXPECT_EQ(m.edges[12].curve.kind, tevhost::CurveKind::kCircle);
  EXPECT_EQ(m.surfaces[6].contours.size(), 2u);
}

}  // namespace
