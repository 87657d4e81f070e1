// The host program with model files and pictures, as a user runs it: a
// model file that cannot be used stops the host before anything starts,
// with the file and the place in it; the picture is written at the end,
// the same for the same run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "paths.h"
#include "support/expect.h"
#include "support/run_host.h"
#include "support/temp_dir.h"

using hosttest::plugin_path;
using tevtest::run_host;

namespace {

// One bad model to try: the case name shown by SCOPED_TRACE, the file's contents, and a piece of
// text the host's error output must contain.
struct BadModelCase {
  const char* what;
  std::string text;  // written to the file; empty: no file at all
  const char* says;
};

TEST(HostModelOption, ModelFileThatCannotBeUsedStopsTheHost) {
  tevtest::TempDir dir("bad_models");
  // Each case but the first writes a file the host must refuse. The missing file is made by
  // leaving the text empty, so nothing is written at that path.
  const BadModelCase cases[] = {
      {"missing file", "", "cannot open the model file"},
      {"bad JSON", "{\n  \"features\": [\n    {\"type\": 917,}\n  ]\n}\n",
       ": line 3, column 18: not valid JSON: syntax error while parsing object key - unexpected '}'"},
      {"wrong type", R"({"features": [{"type": "hole"}], "edges": [], "surfaces": []})",
       ": at features[0].type: expected a whole number, found a text"},
      {"unknown reference",
       R"({"features": [{"type": 1}], "edges": [], "surfaces": [{"feature": "F1", "kind": "plane",
           "origin": [0, 0, 0], "normal": [0, 0, 1], "contours": [["E1"]]}]})",
       ": at surfaces[0].contours[0][0]: \"E1\" names no edge (the model has none)"},
      {"missing member", R"({"features": [], "edges": []})",
       ": at the top level: the member \"surfaces\" is missing"},
  };
  // Counts the cases so that each one gets its own file name.
  int n = 0;
  for (const BadModelCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The / operator binds tighter than +, so this is (dir / "model") + "1" + ".json", which gives
    // a path like <dir>/model1.json for the first case.
    std::string file = dir / "model" + std::to_string(++n) + ".json";
    // The empty text of the missing-file case skips the write, so the host is pointed at a path
    // that does not exist.
    if (!c.text.empty()) tevtest::write_file(file, c.text);
    tevtest::ChildResult r = run_host({"--model", file, plugin_path("raw_plugin")});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exit_code, 4);
    // The message must name the program, then the file's path, then the case's own fragment; the
    // fragment carries the line and column, or the JSON path, of the fault.
    EXPECT_NE(r.err.find("tevhost: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // The model is checked before the plug-in is started, so no start-up line may appear in the
    // transcript.
    EXPECT_EQ(r.out.find("start-up"), std::string::npos) << "nothing may be started: " << r.out;
  }
  // A directory in the file's place is not read as an empty model.
  std::string folder = dir / "folder.json";
  mkdir(folder.c_str(), 0755);
  // A directory at the path must fail like a missing file, with the same exit code and the quoted
  // path in the message.
  tevtest::ChildResult r = run_host({"--model", folder, plugin_path("raw_plugin")});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_NE(r.err.find("cannot open the model file \"" + folder + "\""), std::string::npos) << r.err;
}

TEST(HostModelOption, ModelFileBecomesTheCurrentModel) {
  tevtest::ChildResult r =
      run_host({"--model", hosttest::source_dir() + "/models/square_plate.json", plugin_path("raw_plugin")});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The summary line gives the model's name and its counts of features, surfaces and edges, as
  // read from the file.
  EXPECT_NE(r.out.find("host: the current model is \"square plate\": 2 features, 7 surfaces, 14 edges\n"),
            std::string::npos)
      << r.out;
}

TEST(HostModelOption, DumpedDemoPartReadsBackAsItself) {
  tevtest::TempDir dir("dump_model");
  // Run with no plug-in, only the dump, so stdout holds nothing but the demo part's JSON.
  tevtest::ChildResult first = run_host({"--dump-model"});
  ASSERT_TRUE(first.exited);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  // Version 2: the demo part's faces have meshes.
  EXPECT_EQ(first.out.rfind(
                "{\n  \"format\": \"tevhost-model\",\n  \"version\": 2,\n  \"name\": \"demo plate\"", 0),
            0u)
      << first.out;
  // Writing the dump and loading it back must give the same dump byte for byte, so reading and
  // writing a model lose nothing.
  tevtest::write_file(dir / "demo.json", first.out);
  tevtest::ChildResult second = run_host({"--model", dir / "demo.json", "--dump-model"});
  ASSERT_TRUE(second.exited);
  EXPECT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(second.out, first.out);
}

TEST(HostSvgOption, PictureIsWrittenAtTheEndTheSameEveryRun) {
  tevtest::TempDir dir("svg");
  tevtest::ChildResult r = run_host({"--svg", "picture.svg", plugin_path("raw_plugin")}, dir.path());
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // If the stop line is missing, find gives npos, the largest size_t, and the EXPECT_LT below
  // fails.
  size_t stopped = r.out.find("host: user_terminate_plus returned");
  size_t wrote = r.out.find("host: wrote the picture \"picture.svg\"");
  ASSERT_NE(wrote, std::string::npos) << r.out;
  EXPECT_LT(stopped, wrote) << "the picture shows the end of the session";
  std::string svg = tevtest::read_file(dir / "picture.svg");
  EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
  // The last 7 characters are exactly "</svg>\n", so the file ends with its closing tag and a
  // newline.
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");

  // A second run writes to a new name in the same directory; its bytes must equal the first
  // picture's.
  tevtest::ChildResult again = run_host({"--svg", "again.svg", plugin_path("raw_plugin")}, dir.path());
  ASSERT_TRUE(again.exited);
  EXPECT_EQ(tevtest::read_file(dir / "again.svg"), svg);
}

TEST(HostSvgOption, PictureOrPageThatCannotBeWrittenIsRefusedBeforeThePluginLoads) {
  // Each pair is an output option and the word its error message uses for the file.
  for (auto [option, what] : {std::pair{"--svg", "the picture"}, {"--html", "the page"}}) {
    // The parent directory does not exist, so the file cannot be created.
    tevtest::ChildResult r = run_host({option, "/nonexistent/dir/out", plugin_path("raw_plugin")});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exit_code, 5) << option;
    EXPECT_NE(r.err.find(std::string("tevhost: cannot write ") + what + " \"/nonexistent/dir/out\""),
              std::string::npos)
        << r.err;
    // The check happens before loading, so no "loaded plug-in" line is printed.
    EXPECT_EQ(r.out.find("host: loaded plug-in"), std::string::npos) << "the session does not run: " << r.out;
  }
}

TEST(HostSvgOption, PageIsWrittenAtTheEndWithThePictureAndForAModelAlone) {
  tevtest::TempDir dir("html");
  tevtest::ChildResult r =
      run_host({"--svg", "picture.svg", "--html", "page.html", plugin_path("raw_plugin")}, dir.path());
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  size_t picture = r.out.find("host: wrote the picture \"picture.svg\"");
  size_t page = r.out.find("host: wrote the page \"page.html\"");
  ASSERT_NE(page, std::string::npos) << r.out;
  // Both files are written, the picture before the page.
  EXPECT_LT(picture, page);
  std::string html = tevtest::read_file(dir / "page.html");
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);

  // No plug-in: the page of the model file alone.
  tevtest::ChildResult dump = run_host({"--dump-model"});
  ASSERT_TRUE(dump.exited);
  tevtest::write_file(dir / "demo.json", dump.out);
  // With no plug-in the session only loads demo.json, resolved inside dir, and writes the page for
  // that model alone.
  tevtest::ChildResult alone = run_host({"--model", "demo.json", "--html", "alone.html"}, dir.path());
  ASSERT_TRUE(alone.exited);
  EXPECT_EQ(alone.exit_code, 0) << alone.err;
  std::string model_alone = tevtest::read_file(dir / "alone.html");
  EXPECT_NE(model_alone.find("\"model\":\"demo plate\""), std::string::npos);
  // No plug-in ran, so nothing was highlighted and the page's highlights array is empty.
  EXPECT_NE(model_alone.find("\"highlights\":[]"), std::string::npos);
}

TEST(HostSvgOption, OptionsNeedTheirFiles) {
  for (const char* option : {"--svg", "--html", "--model"}) {
    // The option is the last argument, so no file name follows it.
    tevtest::ChildResult r = run_host({plugin_path("raw_plugin"), option});
    ASSERT_TRUE(r.exited);
    // Each of the three options fails the same way, with exit code 64 and "needs a file" in the
    // message.
    EXPECT_EQ(r.exit_code, 64) << option;
    EXPECT_NE(r.err.find(std::string(option) + " needs a file"), std::string::npos) << r.err;
  }
}

}  // namespace

namespace {

// A plug-in that goes through the model like the sample's commands, through
// the entry table (tests/host/geom_plugin.cpp).
TEST(HostGeometryThroughTheTable, PluginSeesTheDemoPart) {
  tevtest::TempDir dir("geom_plugin");
  // The geom_plugin walks the demo part through the entry table; the picture goes into dir.
  tevtest::ChildResult r = run_host({"--svg", "geom.svg", plugin_path("geom_plugin")}, dir.path());
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The listed lines must be found in the transcript in the order given, from the hole's highlight
  // to the picture being written.
  tevtest::expect_in_order(
      r.out, {
                 "highlight: F2 (hole) in colour 8 (highlight)\n",
                 "geom: hole visit 0\n",
                 // Each rim edge: the top (or bottom) face beside it, not the hole's wall.
                 "highlight: S1 (top face) in colour 8 (highlight)\n",
                 "highlight: S1 (top face) in colour 8 (highlight)\n",
                 "highlight: S2 (bottom face) in colour 8 (highlight)\n",
                 "highlight: S2 (bottom face) in colour 8 (highlight)\n",
                 "geom: neighbour visit 0\n",
                 "geom: arc centre 30 40 10 radius 5 from 0 to 3.14159\n",
                 "geom: normal 0 0 1\n",
                 "draw: polyline 1 in colour 9 (drawing), 2 points from (0, 0, 10) to (80, 0, 10)\n",
                 "draw: polyline 9 in colour 9 (drawing), 13 points from (25, 40, 10) to (35, 40, 10)\n",
                 "geom: contour visit 0\n",
                 "geom END\n",
                 "host: 9 arrays given to the plug-in, all released through TevArrayFree\n",
                 "host: wrote the picture \"geom.svg\"\n",
             });
  // A clean run: no call was refused with a note.
  EXPECT_EQ(r.out.find("note:"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("geom: the"), std::string::npos) << "application data and entries: " << r.out;
  std::string svg = tevtest::read_file(dir / "geom.svg");
  // The picture carries a text label for each highlight and each drawing.
  EXPECT_NE(svg.find(">S1 (top face), colour 8 (highlight)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">polyline 9: 13 points, colour 9 (drawing)</text>"), std::string::npos);
}

TEST(HostGeometryThroughTheTable, ArrayNeverReleasedIsReported) {
  // With the base directory "leak", the run still exits 0 and the unreleased array is only
  // reported.
  tevtest::ChildResult r = run_host({"--base-dir", "leak", plugin_path("geom_plugin")});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The report follows the plug-in's end: 9 arrays counted, and array 2 (E2's tessellation of 7
  // points) named as never freed.
  EXPECT_NE(
      r.out.find(
          "geom END\nhost: user_terminate_plus returned 9\n"
          "host: 9 arrays given to the plug-in, 1 never released through TevArrayFree\n"
          "note: leak: array 2, the tessellation of E2 (7 points) was never released with TevArrayFree\n"),
      std::string::npos)
      << r.out;
}

TEST(HostGeometryThroughTheTable, MisusedArraysAndFiltersAreRefusedWithANote) {
  // With the base directory "misuse", each bad free or filter gets a note and an error status
  // instead of stopping the run.
  tevtest::ChildResult r = run_host({"--base-dir", "misuse", plugin_path("geom_plugin")});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Freeing array 10 a second time is refused with a note, and nothing is freed twice.
  EXPECT_NE(
      r.out.find("note: TevArrayFree: array 10, the tessellation of E22 was released before; not released "
                 "again\n"),
      std::string::npos)
      << r.out;
  // A pointer that is not the start of a host array is refused, and nothing is freed.
  EXPECT_NE(
      r.out.find("note: TevArrayFree: the pointer is not the start of an array the host gave out; nothing "
                 "released\n"),
      std::string::npos)
      << r.out;
  // The plug-in's own report of the three returns: 0 for the first free, -2 for the second free
  // and for the foreign pointer.
  EXPECT_NE(r.out.find("geom: released 0, again -2, foreign -2\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("geom: pick of vertices -2\n"), std::string::npos) << r.out;
  // The refused frees do not disturb the count: all 10 arrays handed out were freed once.
  EXPECT_NE(r.out.find("host: 10 arrays given to the plug-in, all released"), std::string::npos) << r.out;
}

TEST(HostGeometryThroughTheTable, TraceNamesTheItemsAndTheCallbacks) {
  tevtest::ChildResult r = run_host({"--trace", plugin_path("geom_plugin")});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Plug-in callbacks are shown as the library's name plus a hex offset, not as raw addresses.
  EXPECT_NE(r.out.find("trace:   TevSolidFeatVisit(model, geom_plugin.so+0x"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("trace:     plug-in filter of TevSolidFeatVisit geom_plugin.so+0x"), std::string::npos)
      << r.out;
  // A model item is printed as {type, id, owner} followed by its name.
  EXPECT_NE(r.out.find("(&{1, 2, model} F2, ptr)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("TevEdgeTessellationGet(E22, &points, &surfaces, null, null, &count)"),
            std::string::npos)
      << r.out;
  // The same run, the same transcript.
  tevtest::ChildResult again = run_host({"--trace", plugin_path("geom_plugin")});
  // The trace of a second run must match exactly, so nothing in it may change from run to run.
  EXPECT_EQ(again.out, r.out);
}

}  // namespace
