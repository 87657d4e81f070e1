// A plug-in asks for the face meshes of a real part through the host's
// table: the STEP plate of the converter's tests, converted by the real
// converter. The plug-in gets every surface with the mesh the host's model
// file holds, well formed, and releases the array.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "paths.h"
#include "support/run_host.h"

using hosttest::plugin_path;
using tevtest::run_host;

namespace {

TEST(HostPartTessellation, APlugInGetsTheMeshesOfAConvertedPart) {
  const std::string part = std::string(TEVHOST_TEST_PARTS) + "/plate.step";
  tevtest::ChildResult dump = run_host({"--model", part, "--dump-model"});
  ASSERT_TRUE(dump.exited);
  ASSERT_EQ(dump.exit_code, 0) << dump.err;
  const nlohmann::json model = nlohmann::json::parse(dump.out);
  size_t points = 0, triangles = 0;
  for (const nlohmann::json& s : model["surfaces"]) {
    ASSERT_TRUE(s.contains("mesh"));
    points += s["mesh"]["points"].size();
    triangles += s["mesh"]["triangles"].size();
  }
  ASSERT_GT(triangles, 0u);

  tevtest::ChildResult r = run_host({"--model", part, "--strict", plugin_path("tess_plugin")});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string found =
      "tess: " + std::to_string(model["surfaces"].size()) + " surfaces, " + std::to_string(points) +
      " points, " + std::to_string(triangles) +
      " triangles; 0 without a mesh\n"
      "tess: 0 corners outside their surface's points, 0 triangles turned against their "
      "normals\n"
      "tess: released 0\n";
  EXPECT_NE(r.out.find(found), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("host: 1 array given to the plug-in, all released through TevArrayFree"),
            std::string::npos)
      << r.out;
}

// The demo part's meshes are the host's own: a strict run passes, every
// triangle turned with its normals.
TEST(HostPartTessellation, APlugInGetsTheMeshesOfTheDemoPart) {
  tevtest::ChildResult r = run_host({"--strict", plugin_path("tess_plugin")});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("tess: 10 surfaces, "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" triangles; 0 without a mesh\n"
                       "tess: 0 corners outside their surface's points, 0 triangles turned against their normals\n"),
            std::string::npos)
      << r.out;
}

TEST(HostPartTessellation, APartWithoutMeshesSaysSo) {
  // A model file written by hand.
  tevtest::ChildResult r = run_host(
      {"--model", hosttest::source_dir() + "/models/square_plate.json", "--strict", plugin_path("tess_plugin")});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 6) << "the note fails a strict run";
  EXPECT_NE(r.out.find("tess: 7 surfaces, 0 points, 0 triangles; 7 without a mesh"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("note: TevPartTessellate: 7 of the 7 surfaces have no mesh"), std::string::npos) << r.out;
}

}  // namespace
