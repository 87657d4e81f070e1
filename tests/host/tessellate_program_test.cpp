// A plug-in asks for the face meshes of a real part through the host's
// table: the STEP plate of the converter's tests, converted by the real
// converter. The plug-in gets every surface with the mesh the host's model
// file holds, well formed, and releases the array; released arrays give
// their memory back.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <rapidjson/document.h>
#include <string>

#include "paths.h"
#include "support/child.h"
#include "support/run_host.h"
#include "support/temp_dir.h"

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

TEST(HostPartTessellation, ReleasedMeshesGiveTheirMemoryBack) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizer keeps released memory in its quarantine";
#endif
  // A plate of 10,246 faces: each call hands out 8.4 MB of meshes. The
  // host's memory over 2000 calls that each release their array stays
  // within a few times one array (it grew by one array a call when
  // released arrays were kept, and ran out after about 455 calls).
  tevtest::TempDir dir{"tess_memory"};
  const std::string part = dir / "plate.brep";
  tevtest::ChildResult made = tevtest::run_in_child([&] {
    execl(TEVHOST_MAKE_LARGE_PART, TEVHOST_MAKE_LARGE_PART, part.c_str(), "64", static_cast<char*>(nullptr));
    _exit(127);
  });
  ASSERT_TRUE(made.exited && made.exit_code == 0) << made.err;
  setenv("TESS_REPEAT", "2000", 1);
  tevtest::ChildResult r = run_host({"--model", part, "--strict", plugin_path("tess_plugin")});
  unsetenv("TESS_REPEAT");
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("tess: 10246 surfaces, "), std::string::npos) << r.out;
  const size_t at = r.out.find("tess: 2000 calls more, 0 failed; one call's array ");
  ASSERT_NE(at, std::string::npos) << r.out;
  const size_t grew = r.out.find("grew by ", at);
  ASSERT_NE(grew, std::string::npos);
  EXPECT_LT(std::atof(r.out.c_str() + grew + 8), 4.0) << r.out.substr(at);
  // Every array counts, those whose addresses the host has stopped holding
  // too.
  EXPECT_NE(r.out.find("host: 2001 arrays given to the plug-in, all released through TevArrayFree"),
            std::string::npos)
      << r.out.substr(at);
}

}  // namespace
