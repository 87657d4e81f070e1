// The sample's commands against a host of the tests' own: the exact words
// of every host call, their order, what the commands return, and the
// files they write.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fake_host.h"
#include "sample/dxf.h"
#include "sample/sample.h"
#include "support/child.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using fakehost::host;
using fakehost::Point;
using testing::ElementsAre;
using testing::ElementsAreArray;

using Calls = std::vector<std::string>;

// The message file as the fake host records it: a wide literal written with an L prefix and
// quotes. Every expected TevMessageDisplay line starts with it.
const std::string kFile = "L\"ex4msg.txt\"";

// Builds the expected record of one TevMessageDisplay call: the file, the quoted key, then the
// values after a comma only when there are any. For example, message("Dia", "10.000000") gives
// TevMessageDisplay(L"ex4msg.txt","Dia",10.000000), and message("HoleHLT") has no trailing comma.
std::string message(const std::string& key, const std::string& values = "") {
  return "TevMessageDisplay(" + kFile + ",\"" + key + "\"" + (values.empty() ? "" : "," + values) + ")";
}

// Reads in binary so newlines compare byte for byte; a file that cannot be opened yields no
// characters and so an empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each test runs in a fresh current directory, where the commands write.
class Commands : public testing::Test {
 protected:
  // The host is restarted before anything else so no test sees another's calls or script; the old
  // directory is saved before the switch so TearDown can return to it.
  void SetUp() override {
    fakehost::start();
    old_ = fs::current_path();
    dir_ = std::make_unique<tevtest::TempDir>("tev_sample");
    fs::current_path(dir_->path());
  }
  // Returns to the saved directory first, then removes the temporary one, so the process is not
  // left standing in a deleted directory.
  void TearDown() override {
    fs::current_path(old_);
    dir_.reset();
  }
  // Shortcuts into the fake host: the script is what it will answer, the calls are what it
  // recorded, in order.
  fakehost::Script& script() { return host().script; }
  const Calls& calls() { return host().calls; }

 private:
  // Held by pointer so the temporary directory is made in SetUp and removed exactly at reset in
  // TearDown.
  fs::path old_;
  std::unique_ptr<tevtest::TempDir> dir_;
};

// ---- registration ----

TEST_F(Commands, InitialisationAddsTheMenuTheCommandAndItsButton) {
  // The version and build strings are only passed in; the pushbutton is expected to carry the id
  // that TevCmdActionAdd wrote back through its out-parameter, as the consumer plug-in passes
  // command_id on.
  EXPECT_EQ(app_initialize(1, 2, "Mk21b", "1999430", nullptr), 0);
  EXPECT_THAT(calls(), ElementsAre("TevMenubarMenuAdd(\"tMenuBar\",\"-MenuBar\",\"Help\",1," + kFile + ")",
                                   "TevCmdActionAdd(\"sampleaction\",open_sample_menu,2,sample_access,1,1,&id)",
                                   "TevMenubarmenuPushbuttonAdd(\"tMenuBar\",\"sample\",\"-sample\",\"-sample_"
                                   "Help\",\"\",1,77," +
                                       kFile + ")"));
  // Two entries, one for each of the two calls above that name the message file.
  EXPECT_THAT(host().directories, ElementsAre(tev_text_dir(), tev_text_dir()));
}

// Every host call fails with -1, yet initialisation still makes all three calls and reports
// success; null version, build and buffer arguments are accepted.
TEST_F(Commands, InitialisationSucceedsWhenEveryCallFails) {
  script().result = -1;
  EXPECT_EQ(app_initialize(0, 0, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(calls().size(), 3u);
}

// The order matters: the six button actions are set after the file is registered, the two
// deactivations come only after TevMenuCreate, and TevMenuProcess runs last with an empty
// neighbour name.
TEST_F(Commands, SampleMenuIsRegisteredCreatedNarrowedAndRun) {
  EXPECT_EQ(open_sample_menu(0, 0), 0);
  EXPECT_THAT(calls(), ElementsAre("TevMenuFileRegister(\"sample\",\"sample.mnu\",&id)",
                                   "TevMenubuttonActionSet(\"sample\",\"-ex1\",highlight_holes,0,0)",
                                   "TevMenubuttonActionSet(\"sample\",\"-ex2\",show_arc_data,0,0)",
                                   "TevMenubuttonActionSet(\"sample\",\"-ex3\",write_surface_dxf,0,0)",
                                   "TevMenubuttonActionSet(\"sample\",\"-ex4\",highlight_hole_neighbours,0,0)",
                                   "TevMenubuttonActionSet(\"sample\",\"-ex5\",trace_surface_edges,0,0)",
                                   "TevMenubuttonActionSet(\"sample\",\"QUIT\",TevMenuDelete,0,0)",
                                   "TevMenuCreate(0,\"sample\",&id)",
                                   "TevMenubuttonDeactivate(\"sample\",\"-ex4\")",
                                   "TevMenubuttonDeactivate(\"sample\",\"-ex5\")",
                                   "TevMenuProcess(\"\",&result)"));
  // One directory entry, for the menu file.
  EXPECT_THAT(host().directories, ElementsAre(tev_menus_dir()));
}

// Host failures are ignored: both deactivations still happen and the command returns 0.
TEST_F(Commands, SampleMenuReturnsZeroWhateverTheHostSays) {
  script().result = -1;
  EXPECT_EQ(open_sample_menu(0, 0), 0);
  EXPECT_EQ(fakehost::calls_of("TevMenubuttonDeactivate").size(), 2u);
}

// The cast goes through a plain function-pointer type to reach TevAction, the type the host uses
// for button actions; calling it must record exactly one TevMenuDelete.
TEST_F(Commands, QuitAsksTheHostToDeleteTheMenu) {
  // The host calls the QUIT action with the two words it was given.
  TevAction quit = reinterpret_cast<TevAction>(reinterpret_cast<void (*)(void)>(TevMenuDelete));
  quit(0, 0);
  EXPECT_THAT(calls(), ElementsAre("TevMenuDelete()"));
}

// The mode is ignored: every value, up to the largest 32-bit one, gives 3.
TEST_F(Commands, AccessIsAlwaysAvailable) {
  for (TevWord mode : {0u, 1u, 3u, 0xFFFFFFFFu}) EXPECT_EQ(sample_access(mode), 3);
}

// Runs in a child so its standard output can be captured; the child exits 0 only if app_terminate
// returns 12, the character count of "sample END \n" (six letters, a space, three letters, a
// space, a newline).
TEST(Termination, PrintsTheEndLine) {
  auto result = tevtest::run_in_child([] { std::exit(app_terminate() == 12 ? 0 : 1); });
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "sample END \n");
}

// ---- picks ----

struct PickCase {
  // One pick command: the function under test, the message key of its prompt, and the filter word
  // it passes to TevSelect.
  const char* name;
  TevAction command;
  const char* prompt;
  const char* filter;
};

// The four commands that start with a pick; highlight_holes is not among them since it visits
// features instead of asking for a selection.
const PickCase kPickCases[] = {
    {"show_arc_data", show_arc_data, "SelArc", "edge"},
    {"write_surface_dxf", write_surface_dxf, "SelSurf", "surface"},
    {"highlight_hole_neighbours", highlight_hole_neighbours, "SelHole", "feature"},
    {"trace_surface_edges", trace_surface_edges, "SelSurf", "surface"},
};

// Lets googletest print a case by its name rather than its raw bytes.
void PrintTo(const PickCase& c, std::ostream* out) { *out << c.name; }

// Reuses the Commands fixture, so each case gets a fresh host and directory.
class Picks : public Commands, public testing::WithParamInterface<PickCase> {};

// Three pick outcomes each stop the command with -1 after just the prompt and the select: a user
// abort, a success with zero picks, and a plain failure.
TEST_P(Picks, CancelledOrEmptyPickReturnsMinusOneAtOnce) {
  const PickCase& c = GetParam();
  const std::string select = std::string("TevSelect(\"") + c.filter + "\",1,0,0,0,0,&sels,&count)";
  // An earlier drawing, to show that a failed pick does not touch it.
  std::ofstream("demo.dxf") << "earlier\n";
  for (auto [status, count] : {std::pair<int, int>{TEV_TK_USER_ABORT, 1}, {0, 0}, {-1, 1}}) {
    // The reset comes before the script is filled in, so each outcome is checked against its own
    // calls only.
    fakehost::reset();
    script().pick_status = status;
    script().pick_count = count;
    EXPECT_EQ(c.command(0, 0), -1) << status << " " << count;
    EXPECT_THAT(calls(), ElementsAre(message(c.prompt), select));
  }
  // No file is written or created when the pick fails.
  EXPECT_EQ(read_file("demo.dxf"), "earlier\n");
  EXPECT_FALSE(fs::exists("demo.log"));
}

// Test names come from the case names.
INSTANTIATE_TEST_SUITE_P(Commands, Picks, testing::ValuesIn(kPickCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- -ex1 ----

TEST_F(Commands, HighlightHolesHighlightsEveryHoleAndNothingElse) {
  // Three features; 2 has a type other than a hole.
  TevMdl model = script().model;
  script().features = {{TEV_ITEM_FEATURE, 1, model}, {TEV_ITEM_FEATURE, 2, model}, {TEV_ITEM_FEATURE, 3, model}};
  script().feature_types = {{1, TEV_FEAT_HOLE}, {2, 917}, {3, TEV_FEAT_HOLE}};
  EXPECT_EQ(highlight_holes(0, 0), 0);
  // Each visited feature has its type read once; only the holes, 1 and 3, are allocated,
  // highlighted and freed, and feature 2 goes no further than its type.
  EXPECT_THAT(calls(), ElementsAre(message("HoleHLT"), "TevMdlCurrentGet()",
                                   "TevSolidFeatVisit(#4d,highlight_feature,filter_hole_features,0)",
                                   "TevFeatureTypeGet(item{1,1})", "TevSelectionAlloc(0,item{1,1})",
                                   "TevSelectionHighlight(#5e0001,8)", "TevSelectionFree(#5e0001)",
                                   "TevFeatureTypeGet(item{1,2})", "TevFeatureTypeGet(item{1,3})",
                                   "TevSelectionAlloc(0,item{1,3})", "TevSelectionHighlight(#5e0003,8)",
                                   "TevSelectionFree(#5e0003)"));
}

// The filter returns the type lookup's failure as it is for an unknown feature, TEV_TK_CONTINUE to
// skip a non-hole, and 0 to let the visit act on a hole; it needs no application data.
TEST_F(Commands, HoleFilterPassesTheTypeFailureOn) {
  TevFeature unknown{TEV_ITEM_FEATURE, 9, nullptr};
  EXPECT_EQ(filter_hole_features(&unknown, nullptr), TEV_TK_E_NOT_FOUND);
  script().feature_types = {{9, 917}};
  EXPECT_EQ(filter_hole_features(&unknown, nullptr), TEV_TK_CONTINUE);
  script().feature_types = {{9, TEV_FEAT_HOLE}};
  EXPECT_EQ(filter_hole_features(&unknown, nullptr), 0);
}

// ---- -ex2 ----

TevCurvedata arc_curve(double radius) {
  // Curve data with its arc member filled in: two axes, the centre (1.5,-2,3), start and end
  // angles 0.25 and 1.75, and the given radius.
  TevCurvedata c{};
  c.arc = TevArcdata{TEV_CURVE_ARC, 0, {1, 0, 0}, {0, 1, 0}, {1.5, -2, 3}, 0.25, 1.75, radius};
  return c;
}

// The diameter is twice the radius, 5.0 giving 10.000000; then come the start angle, first axis,
// end angle, second axis and centre, in that order.
TEST_F(Commands, ArcDataShowsDiameterAnglesAxesAndCentre) {
  script().picked = {TEV_ITEM_EDGE, 700, script().model};
  script().edge_types = {{700, TEV_CURVE_ARC}};
  script().item_curves = {{700, arc_curve(5.0)}};
  script().message_result = 7;
  // The command returns whatever its last TevMessageDisplay returned, here the scripted 7.
  EXPECT_EQ(show_arc_data(0, 0), 7);  // the result of the last message
  EXPECT_THAT(calls(),
              ElementsAre(message("SelArc"), "TevSelect(\"edge\",1,0,0,0,0,&sels,&count)",
                          "TevSelectionModelitemGet(#5e1)", "TevGeomitemToEdge(item{6,700})",
                          "TevEdgeTypeGet(#2bc)", "TevGeomitemdataGet(item{6,700})",
                          message("Dia", "10.000000"), message("DoubleVal", "0.250000"),
                          message("DoubleVector", "1.000000,0.000000,0.000000"), message("DoubleVal", "1.750000"),
                          message("DoubleVector", "0.000000,1.000000,0.000000"),
                          message("ArcCenter", "1.500000,-2.000000,3.000000")));
}

// A circle is shown like an arc; a line or a spline ends with MyInvalid before any curve data is
// fetched.
TEST_F(Commands, ArcDataAcceptsCirclesAndRefusesOtherEdges) {
  struct Case {
    int type;
    int result;
  };
  for (Case c : {Case{TEV_CURVE_CIRCLE, 0}, Case{TEV_CURVE_LINE, -1}, Case{TEV_CURVE_SPLINE, -1}}) {
    fakehost::reset();
    script().picked = {TEV_ITEM_EDGE, 700, script().model};
    script().edge_types = {{700, c.type}};
    script().item_curves = {{700, arc_curve(0.5)}};
    EXPECT_EQ(show_arc_data(0, 0), c.result) << c.type;
    if (c.result == 0) {
      // The diameter is the second message, after the prompt: radius 0.5 gives 1.000000.
      EXPECT_EQ(fakehost::calls_of("TevMessageDisplay")[1], message("Dia", "1.000000"));
    } else {
      EXPECT_EQ(calls().back(), message("MyInvalid")) << c.type;
      EXPECT_TRUE(fakehost::calls_of("TevGeomitemdataGet").empty());
    }
  }
}

// An arc edge with no scripted curve data: the data lookup's TEV_TK_E_NOT_FOUND is returned, and
// the prompt is the only message shown.
TEST_F(Commands, ArcDataWithoutCurveShowsNothingAndFails) {
  script().picked = {TEV_ITEM_EDGE, 700, script().model};
  script().edge_types = {{700, TEV_CURVE_ARC}};
  EXPECT_EQ(show_arc_data(0, 0), TEV_TK_E_NOT_FOUND);
  EXPECT_EQ(fakehost::calls_of("TevMessageDisplay").size(), 1u);
}

// ---- -ex4 ----

TEST_F(Commands, HoleNeighboursHighlightsTheSurfacesOfOtherFeatures) {
  // Hole 10 has edges 101 and 102; surface 201 belongs to the hole itself, 202 to feature 20 and
  // 203 to feature 30.
  TevMdl model = script().model;
  script().picked = {TEV_ITEM_FEATURE, 10, model};
  script().feature_types = {{10, TEV_FEAT_HOLE}};
  script().feature_edges = {{10, {{TEV_ITEM_EDGE, 101, model}, {TEV_ITEM_EDGE, 102, model}}}};
  script().neighbours = {{101, {201, 202}}, {102, {202, 203}}};
  script().surface_features = {{201, 10}, {202, 20}, {203, 30}};
  // Surface 202 borders both edges and is highlighted twice, since there is no check for repeats;
  // 201 is looked up but skipped because its feature is the hole.
  EXPECT_EQ(highlight_hole_neighbours(0, 0), 0);
  EXPECT_THAT(calls(),
              ElementsAre(message("SelHole"), "TevSelect(\"feature\",1,0,0,0,0,&sels,&count)",
                          "TevSelectionModelitemGet(#5e1)", "TevFeatureTypeGet(item{1,10})", "TevMdlCurrentGet()",
                          "TevFeatureGeomitemVisit(item{1,10},6,neighbour_edge_action,0,&hole)",
                          // edge 101: its own surface 201, then 202 of feature 20
                          "TevGeomitemToEdge(item{6,101})", "TevEdgeNeighborsGet(#65,&e1,&e2,&s1,&s2)",
                          "TevSurfaceToGeomitem(#4d,#c9)", "TevGeomitemFeatureGet(item{5,201})",
                          "TevSurfaceToGeomitem(#4d,#ca)", "TevGeomitemFeatureGet(item{5,202})",
                          "TevSelectionAlloc(0,item{5,202})", "TevSelectionHighlight(#5e00ca,8)",
                          "TevSelectionFree(#5e00ca)",
                          // edge 102: 202 again, then 203
                          "TevGeomitemToEdge(item{6,102})", "TevEdgeNeighborsGet(#66,&e1,&e2,&s1,&s2)",
                          "TevSurfaceToGeomitem(#4d,#ca)", "TevGeomitemFeatureGet(item{5,202})",
                          "TevSelectionAlloc(0,item{5,202})", "TevSelectionHighlight(#5e00ca,8)",
                          "TevSelectionFree(#5e00ca)", "TevSurfaceToGeomitem(#4d,#cb)",
                          "TevGeomitemFeatureGet(item{5,203})", "TevSelectionAlloc(0,item{5,203})",
                          "TevSelectionHighlight(#5e00cb,8)", "TevSelectionFree(#5e00cb)"));
}

// A picked feature that is not a hole gets the Invalid message and -1, and its geometry is never
// visited.
TEST_F(Commands, HoleNeighboursRefusesOtherFeatures) {
  script().picked = {TEV_ITEM_FEATURE, 11, script().model};
  script().feature_types = {{11, 917}};
  EXPECT_EQ(highlight_hole_neighbours(0, 0), -1);
  EXPECT_EQ(calls().back(), message("Invalid"));
  EXPECT_TRUE(fakehost::calls_of("TevFeatureGeomitemVisit").empty());
}

// ---- -ex5 ----

// A surface (300) with two contours: 401 with the edges 501 and 502 (no
// points), 402 with the edge 503.
void two_contours(fakehost::Script& s) {
  // The normal (0,0,1) decides how far the drawn points are moved; edge 502 has an empty
  // tessellation.
  s.picked = {TEV_ITEM_SURFACE, 300, s.model};
  s.contours = {{300, {401, 402}}};
  s.contour_edges = {{401, {501, 502}}, {402, {503}}};
  s.tessellations = {{501, {{1, 2, 3}, {4, 5, 6}}}, {502, {}}, {503, {{7, 8, 9}}}};
  s.normal[0] = 0;
  s.normal[1] = 0;
  s.normal[2] = 1;
}

// The log lines exactly as the command writes them; the point index starts again at 0 for each
// edge, and edge 502 adds nothing.
const char kTwoContoursLog[] =
    "Ponit [0][0] = 1.000000\nPonit [0][1] = 2.000000\nPonit [0][2] = 3.000000\n"
    "Ponit [1][0] = 4.000000\nPonit [1][1] = 5.000000\nPonit [1][2] = 6.000000\n"
    "Ponit [0][0] = 7.000000\nPonit [0][1] = 8.000000\nPonit [0][2] = 9.000000\n";

// One polyline per edge, each point moved by twice the normal: (1,2,3) with normal (0,0,1) becomes
// (1,2,5). Edge 502 still gets an empty polyline.
TEST_F(Commands, TraceLogsEveryEdgeOfEveryContourAndDrawsThemMoved) {
  two_contours(script());
  EXPECT_EQ(trace_surface_edges(0, 0), 0);
  EXPECT_EQ(read_file("demo.log"), kTwoContoursLog);
  ASSERT_EQ(host().polylines.size(), 3u);
  EXPECT_THAT(host().polylines[0], ElementsAre(Point{1, 2, 5}, Point{4, 5, 8}));
  EXPECT_TRUE(host().polylines[1].empty());
  EXPECT_THAT(host().polylines[2], ElementsAre(Point{7, 8, 11}));

  // What each edge costs in host calls: its tessellation, colour 9 with the previous colour saved,
  // the polyline with its point count, colour 4, and the freed array.
  const Calls edge = {"TevEdgeTessellationGet(#1f5,&points,&surfaces,0,0,&count)",
                      "TevGraphicsColorSet(9,&previous)", "TevGraphicsPolylineDraw(2)",
                      "TevGraphicsColorSet(4,0)", "TevArrayFree(&array)"};
  // The normal is evaluated at the picked surface parameters, 0.5 and 0.25, before any contour is
  // visited.
  Calls expected = {message("SelSurf"),
                    "TevSelect(\"surface\",1,0,0,0,0,&sels,&count)",
                    "TevSelectionModelitemGet(#5e1)",
                    "TevGeomitemToSurface(item{5,300})",
                    "TevSelectionUvParamGet(#5e1)",
                    "TevSurfaceXyzdataEval(#12c,0.500000;0.250000,0,0,0,&normal)",
                    "TevSurfaceContourVisit(#12c,log_contour_action,0,&record)",
                    "TevContourEdgeVisit(#12c,#191,log_edge_action,0,&record)"};
  expected.insert(expected.end(), edge.begin(), edge.end());
  // The first contour's second edge draws 0 points; the second contour's only edge draws 1.
  expected.insert(expected.end(), {"TevEdgeTessellationGet(#1f6,&points,&surfaces,0,0,&count)",
                                   "TevGraphicsColorSet(9,&previous)", "TevGraphicsPolylineDraw(0)",
                                   "TevGraphicsColorSet(4,0)", "TevArrayFree(&array)",
                                   "TevContourEdgeVisit(#12c,#192,log_edge_action,0,&record)",
                                   "TevEdgeTessellationGet(#1f7,&points,&surfaces,0,0,&count)",
                                   "TevGraphicsColorSet(9,&previous)", "TevGraphicsPolylineDraw(1)",
                                   "TevGraphicsColorSet(4,0)", "TevArrayFree(&array)"});
  EXPECT_THAT(calls(), ElementsAreArray(expected));
}

// The log is appended to: the earlier line stays, and each run adds the full log once more.
TEST_F(Commands, TraceAppendsToTheLogOnEveryRun) {
  std::ofstream("demo.log") << "before\n";
  two_contours(script());
  EXPECT_EQ(trace_surface_edges(0, 0), 0);
  fakehost::reset();
  two_contours(script());
  // With a normal of -0.5 on the second run, (7,8,9) moves by twice that to (7,8,8).
  script().normal[2] = -0.5;
  EXPECT_EQ(trace_surface_edges(0, 0), 0);
  EXPECT_EQ(read_file("demo.log"), std::string("before\n") + kTwoContoursLog + kTwoContoursLog);
  EXPECT_THAT(host().polylines[2], ElementsAre(Point{7, 8, 8}));
}

// The edge and contour actions take their surface and its normal from the
// application data, so that a host that hands them none gets a refusal,
// not a drawing moved by some earlier command's normal.
TEST_F(Commands, TraceActionsRefuseMissingApplicationData) {
  // Both actions return TEV_TK_BAD_INPUTS before making any host call or drawing.
  two_contours(script());
  EXPECT_EQ(log_contour_action(reinterpret_cast<TevContour>(0x191), 0, nullptr), TEV_TK_BAD_INPUTS);
  EXPECT_EQ(log_edge_action(reinterpret_cast<TevEdge>(0x1f5), 0, nullptr), TEV_TK_BAD_INPUTS);
  EXPECT_TRUE(calls().empty());
  EXPECT_TRUE(host().polylines.empty());
}

// The failure of the first edge's action ends the whole visit and becomes the command's result.
TEST_F(Commands, TraceReturnsWhatStopsTheVisit) {
  two_contours(script());
  script().result = TEV_TK_GENERAL_ERROR;  // TevArrayFree fails: the first edge stops everything
  EXPECT_EQ(trace_surface_edges(0, 0), TEV_TK_GENERAL_ERROR);
  EXPECT_EQ(fakehost::calls_of("TevEdgeTessellationGet").size(), 1u);
}

// ---- -ex3 ----

// A surface (300) with one contour (401): a line, an arc, a spline and a
// circle.
void drawing_surface(fakehost::Script& s) {
  // The line runs from (0,0) to (2,0) at height 5; the arc is centred on (0,0,5) with radius 2
  // from angle 0 to a quarter turn. The spline carries line data and the circle arc data.
  s.picked = {TEV_ITEM_SURFACE, 300, s.model};
  s.contours = {{300, {401}}};
  s.contour_edges = {{401, {501, 502, 503, 504}}};
  s.edge_types = {{501, TEV_CURVE_LINE}, {502, TEV_CURVE_ARC}, {503, TEV_CURVE_SPLINE}, {504, TEV_CURVE_CIRCLE}};
  TevCurvedata line{};
  line.line = TevLinedata{TEV_CURVE_LINE, 0, {0, 0, 5}, {2, 0, 5}};
  TevCurvedata arc{};
  arc.arc = TevArcdata{TEV_CURVE_ARC, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 5}, 0.0, 1.5707963267948966, 2.0};
  s.edge_curves = {{501, line}, {502, arc}, {503, line}, {504, arc}};
}

// Built with the sample's own writers: the head, one line, one arc from 0 to 90 degrees (the
// quarter turn of the arc data) and the tail. The spline and the circle add nothing.
std::string expected_drawing() {
  std::string text;
  dxf_head(text);
  dxf_line(text, 0, 0, 2, 0);
  dxf_arc(text, 0, 0, 2, 0, 90);
  dxf_tail(text);
  return text;
}

TEST_F(Commands, DrawingHasTheLinesAndArcsOfTheContours) {
  drawing_surface(script());
  EXPECT_EQ(write_surface_dxf(0, 0), 0);
  EXPECT_EQ(read_file("demo.dxf"), expected_drawing());
  // Every edge has its type read, but only the line and the arc have their data fetched.
  EXPECT_THAT(calls(), ElementsAre(message("SelSurf"), "TevSelect(\"surface\",1,0,0,0,0,&sels,&count)",
                                   "TevSelectionModelitemGet(#5e1)", "TevGeomitemToSurface(item{5,300})",
                                   "TevMdlCurrentGet()", "TevSurfaceContourVisit(#12c,dxf_contour_action,0,&record)",
                                   "TevContourEdgeVisit(#12c,#191,dxf_edge_action,0,&record)",
                                   "TevEdgeTypeGet(#1f5)", "TevEdgeDataGet(#1f5)", "TevEdgeTypeGet(#1f6)",
                                   "TevEdgeDataGet(#1f6)", "TevEdgeTypeGet(#1f7)", "TevEdgeTypeGet(#1f8)"));
}

// A bigger earlier file is replaced, not added to: after two runs the file holds exactly one
// drawing.
TEST_F(Commands, DrawingIsReplacedOnEveryRun) {
  std::ofstream("demo.dxf") << std::string(5000, 'x');
  drawing_surface(script());
  EXPECT_EQ(write_surface_dxf(0, 0), 0);
  fakehost::reset();
  drawing_surface(script());
  EXPECT_EQ(write_surface_dxf(0, 0), 0);
  EXPECT_EQ(read_file("demo.dxf"), expected_drawing());
}

TEST_F(Commands, DrawingReturnsTheVisitStatusAndStillEnds) {
  // The edge 505 has no type: its action returns that failure, which ends
  // the visit; the drawing is closed all the same.
  drawing_surface(script());
  // Edge 505 comes between the line and the arc, so the arc is never reached.
  script().contour_edges = {{401, {501, 505, 502}}};
  EXPECT_EQ(write_surface_dxf(0, 0), TEV_TK_E_NOT_FOUND);
  std::string text;
  dxf_head(text);
  dxf_line(text, 0, 0, 2, 0);
  dxf_tail(text);
  EXPECT_EQ(read_file("demo.dxf"), text);
}

// Called directly with a record for the surface; the file already holds a head, and the line is
// added after it.
TEST_F(Commands, EdgeActionReturnsTheDataOrTypeResult) {
  drawing_surface(script());
  // The missing arc data gives TEV_TK_E_NOT_FOUND and writes nothing; the spline returns 0 and
  // writes nothing; an edge with no type, 599, also gives TEV_TK_E_NOT_FOUND.
  script().edge_curves.erase(502);  // an arc whose data is missing
  std::ofstream("demo.dxf") << "head\n";
  ContourRecord record{script().model, fakehost::handle<TevSurface>(300), false, {}};
  EXPECT_EQ(dxf_edge_action(fakehost::handle<TevEdge>(501), 0, &record), 0);
  EXPECT_EQ(dxf_edge_action(fakehost::handle<TevEdge>(502), 0, &record), TEV_TK_E_NOT_FOUND);
  EXPECT_EQ(dxf_edge_action(fakehost::handle<TevEdge>(503), 0, &record), 0);
  EXPECT_EQ(dxf_edge_action(fakehost::handle<TevEdge>(599), 0, &record), TEV_TK_E_NOT_FOUND);
  std::string text = "head\n";
  dxf_line(text, 0, 0, 2, 0);
  EXPECT_EQ(read_file("demo.dxf"), text);
}

// ---- files that cannot be written ----

// What takes a file's place: a directory of that name, or a link to a
// device that is always full (opens, then every write fails).
enum class Blocker { kDirectory, kFullDevice };

// A directory of the file's name cannot be opened for writing; the link to /dev/full can be
// opened, but every write to it fails because the device is full.
void block(const char* file, Blocker blocker) {
  if (blocker == Blocker::kDirectory) {
    fs::create_directory(file);
  } else {
    fs::create_symlink("/dev/full", file);
  }
}

// One write failure: the command, the scene it needs, the file that is blocked and how it is
// blocked.
struct WriteFailureCase {
  const char* name;
  TevAction command;
  void (*scene)(fakehost::Script&);
  const char* file;
  Blocker blocker;
};

// Both commands that write files, each with both blockers.
const WriteFailureCase kWriteFailureCases[] = {
    {"drawing_in_a_directory", write_surface_dxf, drawing_surface, "demo.dxf", Blocker::kDirectory},
    {"drawing_on_a_full_disk", write_surface_dxf, drawing_surface, "demo.dxf", Blocker::kFullDevice},
    {"log_in_a_directory", trace_surface_edges, two_contours, "demo.log", Blocker::kDirectory},
    {"log_on_a_full_disk", trace_surface_edges, two_contours, "demo.log", Blocker::kFullDevice},
};

void PrintTo(const WriteFailureCase& c, std::ostream* out) { *out << c.name; }

class WriteFailures : public Commands, public testing::WithParamInterface<WriteFailureCase> {};

// A file that cannot be opened, written or closed stops the command with
// -1 and a message naming the file; what took the file's place is left as
// it was, and every array the host handed out is given back.
TEST_P(WriteFailures, StopTheCommandWithAMessage) {
  const WriteFailureCase& c = GetParam();
  block(c.file, c.blocker);
  c.scene(script());
  EXPECT_EQ(c.command(0, 0), -1);
  const std::string told = message("CantWrite", std::string("\"") + c.file + "\"");
  // The CantWrite message is the last one, names the file in quotes, and is given exactly once.
  EXPECT_EQ(fakehost::calls_of("TevMessageDisplay").back(), told);
  EXPECT_EQ(fakehost::calls_of(told).size(), 1u) << "told once";
  // The blocker is not replaced: the directory stays empty, and the link still points at the full
  // device.
  if (c.blocker == Blocker::kDirectory) {
    EXPECT_TRUE(fs::is_directory(c.file));
    EXPECT_TRUE(fs::is_empty(c.file));
  } else {
    EXPECT_EQ(fs::read_symlink(c.file), "/dev/full");
  }
  // Every tessellation array the host handed out is freed, even on failure.
  EXPECT_EQ(fakehost::calls_of("TevArrayFree").size(), fakehost::calls_of("TevEdgeTessellationGet").size());
}

INSTANTIATE_TEST_SUITE_P(Commands, WriteFailures, testing::ValuesIn(kWriteFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// When the head cannot be written, the command gives up before visiting any contour.
TEST_F(Commands, DrawingWhoseHeadCannotBeWrittenVisitsNothing) {
  block("demo.dxf", Blocker::kFullDevice);
  drawing_surface(script());
  EXPECT_EQ(write_surface_dxf(0, 0), -1);
  EXPECT_TRUE(fakehost::calls_of("TevSurfaceContourVisit").empty());
}

// The log is written after the edge is drawn: the first edge's polyline appears and its array is
// freed before the command stops with -1.
TEST_F(Commands, TraceWithoutLogStopsOnceTheEdgeIsDrawn) {
  block("demo.log", Blocker::kDirectory);
  two_contours(script());
  EXPECT_EQ(trace_surface_edges(0, 0), -1);
  ASSERT_EQ(host().polylines.size(), 1u);
  EXPECT_THAT(host().polylines[0], ElementsAre(Point{1, 2, 5}, Point{4, 5, 8}));
  EXPECT_EQ(fakehost::calls_of("TevArrayFree").size(), 1u);
}

TEST_F(Commands, DrawingCutOffByAFullDiskIsEmptied) {
  drawing_surface(script());
  // Room for the head and not for the first record: the disk fills up in
  // the middle of the drawing. The child reports 0 when the command failed
  // with its message right after the record that did not fit.
  tevtest::ChildResult r = tevtest::run_in_child([] {
    // Ignoring SIGXFSZ makes a write beyond the limit fail rather than kill the child; the limit
    // of head length plus 10 bytes lets the head in but not the first record. The limit binds only
    // the child, so the parent can still read the file.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{kDxfHeadLength + 10, kDxfHeadLength + 10};
    // Each exit code names a different failure: 10 when the limit cannot be set, 1 for a wrong
    // result, 2 for a wrong last call, 3 for a visit that went past the first edge.
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(10);
    if (write_surface_dxf(0, 0) != -1) std::_Exit(1);
    if (host().calls.back() != message("CantWrite", "\"demo.dxf\"")) std::_Exit(2);
    if (fakehost::calls_of("TevEdgeTypeGet").size() != 1) std::_Exit(3);  // the visit went on
    std::_Exit(0);
  });
  // A child killed by a signal reports that signal here.
  EXPECT_TRUE(r.exited) << r.signal;
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(read_file("demo.dxf"), "") << "no partial drawing is left";
}

// A spline never reaches the file, so the blocked path does not matter for it and the flag stays
// false; the line must write, fails, returns -1, sets dxf_failed and gives the CantWrite message.
TEST_F(Commands, EdgeRecordThatCannotBeWrittenMarksTheDrawingUnfinished) {
  block("demo.dxf", Blocker::kDirectory);
  drawing_surface(script());
  ContourRecord record{script().model, fakehost::handle<TevSurface>(300), false, {}};
  EXPECT_EQ(dxf_edge_action(fakehost::handle<TevEdge>(503), 0, &record), 0) << "a spline writes nothing";
  EXPECT_FALSE(record.dxf_failed);
  EXPECT_EQ(dxf_edge_action(fakehost::handle<TevEdge>(501), 0, &record), -1);
  EXPECT_TRUE(record.dxf_failed);
  EXPECT_EQ(calls().back(), message("CantWrite", "\"demo.dxf\""));
}

}  // namespace
