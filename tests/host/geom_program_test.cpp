// The host program with model files and pictures, as a user runs it: a
// model file that cannot be used stops the host before anything starts,
// with the file and the place in it; the picture is written at the end,
// the same for the same run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_host.h"

using hosttest::plugin_path;
using hosttest::run_host;

namespace {

struct BadModelCase {
  const char* what;
  std::string text;  // written to the file; empty: no file at all
  const char* says;
};

TEST(HostModelOption, ModelFileThatCannotBeUsedStopsTheHost) {
  std::string dir = hosttest::temp_dir("bad_models");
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
  int n = 0;
  for (const BadModelCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = dir + "/model" + std::to_string(++n) + ".json";
    if (!c.text.empty()) hosttest::write_file(file, c.text);
    tevtest::ChildResult r = run_host({"--model", file, plugin_path("raw_plugin")});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_NE(r.err.find("tevhost: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("start-up"), std::string::npos) << "nothing may be started: " << r.out;
  }
}

TEST(HostModelOption, ModelFileBecomesTheCurrentModel) {
  tevtest::ChildResult r =
      run_host({"--model", hosttest::source_dir() + "/models/square_plate.json", plugin_path("raw_plugin")});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("host: the current model is \"square plate\": 2 features, 7 surfaces, 14 edges\n"),
            std::string::npos)
      << r.out;
}

TEST(HostModelOption, DumpedDemoPartReadsBackAsItself) {
  std::string dir = hosttest::temp_dir("dump_model");
  tevtest::ChildResult first = run_host({"--dump-model"});
  ASSERT_TRUE(first.exited);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(first.out.rfind(
                "{\n  \"format\": \"tevhost-model\",\n  \"version\": 1,\n  \"name\": \"demo plate\"", 0),
            0u)
      << first.out;
  hosttest::write_file(dir + "/demo.json", first.out);
  tevtest::ChildResult second = run_host({"--model", dir + "/demo.json", "--dump-model"});
  ASSERT_TRUE(second.exited);
  EXPECT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(second.out, first.out);
}

TEST(HostSvgOption, PictureIsWrittenAtTheEndTheSameEveryRun) {
  std::string dir = hosttest::temp_dir("svg");
  tevtest::ChildResult r = run_host({"--svg", "picture.svg", plugin_path("raw_plugin")}, dir);
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  size_t stopped = r.out.find("host: user_terminate_plus returned");
  size_t wrote = r.out.find("host: wrote the picture \"picture.svg\"");
  ASSERT_NE(wrote, std::string::npos) << r.out;
  EXPECT_LT(stopped, wrote) << "the picture shows the end of the session";
  std::string svg = hosttest::read_file(dir + "/picture.svg");
  EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");

  tevtest::ChildResult again = run_host({"--svg", "again.svg", plugin_path("raw_plugin")}, dir);
  ASSERT_TRUE(again.exited);
  EXPECT_EQ(hosttest::read_file(dir + "/again.svg"), svg);
}

TEST(HostSvgOption, PictureThatCannotBeWrittenFailsTheRun) {
  tevtest::ChildResult r = run_host({"--svg", "/nonexistent/dir/picture.svg", plugin_path("raw_plugin")});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_NE(r.err.find("tevhost: cannot write the picture \"/nonexistent/dir/picture.svg\""),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("host: user_terminate_plus returned"), std::string::npos) << "the session itself ran";
}

TEST(HostSvgOption, OptionsNeedTheirFiles) {
  for (const char* option : {"--svg", "--model"}) {
    tevtest::ChildResult r = run_host({plugin_path("raw_plugin"), option});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exit_code, 64) << option;
    EXPECT_NE(r.err.find(std::string(option) + " needs a file"), std::string::npos) << r.err;
  }
}

}  // namespace
