// A plug-in asks for the face meshes of a real part through the host's
// table: the STEP plate of the converter's tests, converted by the real
// converter. The plug-in gets every surface with the mesh the host's model
// file holds, well formed, and releases the array.
#include <gtest/gtest.h>

#include <rapidjson/document.h>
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
  rapidjson::Document model;
  model.Parse(dump.out.c_str());
  ASSERT_FALSE(model.HasParseError());
  size_t points = 0, triangles = 0;
  for (const rapidjson::Value& s : model["surfaces"].GetArray()) {
    ASSERT_TRUE(s.HasMember("mesh"));
    points += s["mesh"]["points"].Size();
    triangles += s["mesh"]["triangles"].Size();
  }
  ASSERT_GT(triangles, 0u);

  tevtest::ChildResult r = run_host({"--model", part, "--strict", plugin_path("tess_plugin")});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string found =
      "tess: " + std::to_string(model["surfaces"].Size()) + " surfaces, " + std::to_string(points) +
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

TEST(HostPartTessellation, APartWithoutMeshesSaysSo) {
  tevtest::ChildResult r = run_host({"--strict", plugin_path("tess_plugin")});  // the demo part
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 6) << "the note fails a strict run";
  EXPECT_NE(r.out.find("tess: 10 surfaces, 0 points, 0 triangles; 10 without a mesh"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("note: TevPartTessellate: 10 of the 10 surfaces have no mesh"), std::string::npos)
      << r.out;
}

}  // namespace
