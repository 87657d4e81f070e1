// The part's face meshes through TevPartTessellate, and the size of the
// arrays the host hands out (TevArraySizeGet): the records hold each
// surface's mesh as the model has it, with normals that turn with its
// triangles; the array is released with TevArrayFree like the edges'
// tessellations, and a leak is reported. Bad input gets
// TEV_TK_BAD_INPUTS and a note.
#include <signal.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "geom_fixture.h"
#include "model/model_json.h"
#include "paths.h"
#include "support/child.h"
#include "support/expect.h"
#include "support/temp_dir.h"
#include "tev/tev_status.h"

namespace api = tevhost::api;
using hosttest::GeomHost;
using tevhost::Vec3;
using tevhost::operator-;

namespace {

Vec3 vec(const double* v) { return {v[0], v[1], v[2]}; }

class TessellateApi : public GeomHost {
 protected:
  // A model file of tests/host/models.
  void use_model(const std::string& name) {
    tevhost::Model m;
    std::string error;
    ASSERT_TRUE(tevhost::load_model_text(tevtest::read_file(hosttest::source_dir() + "/models/" + name), name,
                                         &m, &error))
        << error;
    host().set_model(std::move(m));
  }
  void use_knob() { use_model("knob.json"); }
  TevSurfaceTessellation* tessellate() {
    TevSurfaceTessellation* t = nullptr;
    EXPECT_EQ(api::TevPartTessellate(ctx, mdl(), 0.1, 0.5, 0, &t), 0);
    return t;
  }
  // Checks TevPartTessellate's records against the model's meshes.
  void every_surface_with_its_mesh();
  int size_of(void* array) {
    int size = -1;
    EXPECT_EQ(api::TevArraySizeGet(ctx, array, &size), 0);
    return size;
  }
};

// The built-in demo part, whose meshes the host makes itself, and the
// knob the converter's tests make.
TEST_F(TessellateApi, EverySurfaceWithItsMeshPointsNormalsAndTriangles) {
  for (bool knob : {false, true}) {
    SCOPED_TRACE(knob ? "knob" : "demo part");
    if (knob) use_knob();
    every_surface_with_its_mesh();
  }
}

void TessellateApi::every_surface_with_its_mesh() {
  TevSurfaceTessellation* t = tessellate();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(size_of(t), static_cast<int>(model().surfaces.size()));
  for (size_t i = 0; i < model().surfaces.size(); ++i) {
    const tevhost::Surface& s = model().surfaces[i];
    SCOPED_TRACE(s.name + " (" + s.kind_name() + ")");
    const TevSurfaceTessellation& r = t[i];
    EXPECT_EQ(r.surface, model().surface_handle(static_cast<int>(i)));
    ASSERT_GT(r.triangle_count, 0);
    ASSERT_EQ(r.point_count, static_cast<int>(s.mesh.points.size()));
    ASSERT_EQ(r.triangle_count, static_cast<int>(s.mesh.triangles.size()));
    for (int k = 0; k < r.point_count; ++k) {
      EXPECT_EQ(vec(r.points[k]), s.mesh.points[k]) << k;
      EXPECT_NEAR(tevhost::length(vec(r.normals[k])), 1, 1e-9) << k;
    }
    for (int k = 0; k < r.triangle_count; ++k) {
      const int* c = r.triangles[k];
      for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(c[j], s.mesh.triangles[k][j]);
        ASSERT_TRUE(c[j] >= 0 && c[j] < r.point_count);
      }
      // Counter-clockwise about the normals at its corners.
      const Vec3 turn = tevhost::cross(vec(r.points[c[1]]) - vec(r.points[c[0]]),
                                       vec(r.points[c[2]]) - vec(r.points[c[0]]));
      if (tevhost::length(turn) == 0) continue;  // the mesher leaves a few without area
      for (int j = 0; j < 3; ++j) EXPECT_GT(tevhost::dot(turn, vec(r.normals[c[j]])), 0) << "triangle " << k;
    }
    // On an analytic surface, the surface's own normal at the point.
    if (s.kind == tevhost::SurfaceKind::kSphere) {
      const Vec3 out = tevhost::unit(vec(r.points[0]) - s.origin);
      const Vec3 n = vec(r.normals[0]);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(n[k], s.inward ? -out[k] : out[k], 1e-9);
    }
  }
  EXPECT_EQ(api::TevArrayFree(ctx, &t), 0);
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(host().display().arrays_live(), 0);
  EXPECT_EQ(transcript().find("note:"), std::string::npos) << transcript();
}

// Points whose triangles all have no area (a mesher leaves them where a
// face narrows to a point) get the surface's own normal, never (0, 0, 0):
// on every kind of the knob's surfaces, a sliver of three points on one
// of its mesh points, and a point of no triangle at all.
TEST_F(TessellateApi, PointsOfTrianglesWithoutAreaGetTheSurfacesNormal) {
  tevhost::Model m;
  std::string error;
  ASSERT_TRUE(tevhost::load_model_text(tevtest::read_file(hosttest::source_dir() + "/models/knob.json"),
                                       "knob.json", &m, &error))
      << error;
  std::vector<size_t> first_added(m.surfaces.size());
  for (size_t i = 0; i < m.surfaces.size(); ++i) {
    tevhost::Mesh& mesh = m.surfaces[i].mesh;
    if (mesh.triangles.empty()) continue;
    const Vec3 p = mesh.points[mesh.triangles[0][1]];
    first_added[i] = mesh.points.size();
    const int k = static_cast<int>(mesh.points.size());
    mesh.points.insert(mesh.points.end(), {p, p, p, p});
    mesh.triangles.push_back({k, k + 1, k + 2});
  }
  host().set_model(std::move(m));
  TevSurfaceTessellation* t = tessellate();
  ASSERT_NE(t, nullptr);
  for (size_t i = 0; i < model().surfaces.size(); ++i) {
    const tevhost::Surface& s = model().surfaces[i];
    if (s.mesh.triangles.empty()) continue;
    SCOPED_TRACE(s.name + " (" + s.kind_name() + ")");
    // The mesh's own normal at the point the sliver sits on.
    const Vec3 near = vec(t[i].normals[s.mesh.triangles[0][1]]);
    for (size_t k = first_added[i]; k < s.mesh.points.size(); ++k) {
      const Vec3 n = vec(t[i].normals[k]);
      EXPECT_NEAR(tevhost::length(n), 1, 1e-9) << k;
      EXPECT_GT(tevhost::dot(n, near), 0.9) << k;
    }
  }
  EXPECT_EQ(api::TevArrayFree(ctx, &t), 0);
}

TEST_F(TessellateApi, ReleasedLikeEveryArrayAndReportedWhenKept) {
  use_knob();
  TevSurfaceTessellation* kept = tessellate();
  TevSurfaceTessellation* released = tessellate();
  ASSERT_NE(kept, released);
  TevSurfaceTessellation* copy = released;
  ASSERT_EQ(api::TevArrayFree(ctx, &released), 0);
  // Spoilt for a plug-in that reads on: counts of -1, addresses that fault.
  EXPECT_EQ(copy[0].point_count, -1);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(copy[0].points), ~std::uintptr_t{0});
  int size = 7;
  EXPECT_EQ(api::TevArraySizeGet(ctx, copy, &size), TEV_TK_BAD_INPUTS);
  EXPECT_EQ(size, 7);
  EXPECT_EQ(api::TevArrayFree(ctx, &copy), TEV_TK_BAD_INPUTS);
  EXPECT_EQ(host().display().report_arrays(), 1);
  tevtest::expect_in_order(
      transcript(),
      {"note: TevArraySizeGet: array 2, the tessellation of the part was released; it has no size",
       "note: TevArrayFree: array 2, the tessellation of the part was released before",
       "host: 2 arrays given to the plug-in, 1 never released through TevArrayFree",
       "note: leak: array 1, the tessellation of the part (10 surfaces) was never released"});
}

TEST_F(TessellateApi, ALargeReleasedArrayGivesItsMemoryBackAndFaultsWhenRead) {
  // A megabyte: pages of its own, which go back to the system on release
  // while the address stays taken.
  void* big = host().display().new_array(1 << 20, 1, "array 1, a large one", "points");
  ASSERT_NE(big, nullptr);
  static_cast<volatile char*>(big)[12345] = 1;
  void* slot = big;
  ASSERT_EQ(api::TevArrayFree(ctx, &slot), 0);
  slot = big;
  EXPECT_EQ(api::TevArrayFree(ctx, &slot), TEV_TK_BAD_INPUTS) << "a second release is still recognised";
  EXPECT_NE(transcript().find("note: TevArrayFree: array 1, a large one was released before"), std::string::npos)
      << transcript();
  tevtest::ChildResult read = tevtest::run_in_child([&] {
    volatile char c = static_cast<volatile char*>(big)[12345];
    (void)c;
  });
#ifdef __SANITIZE_ADDRESS__
  // The sanitizer takes the fault itself: it reports it and exits.
  EXPECT_TRUE(read.exited && read.exit_code != 0) << "reading a released large array faults";
  EXPECT_NE(read.err.find("SEGV"), std::string::npos) << read.err;
#else
  EXPECT_FALSE(read.exited);
  EXPECT_EQ(read.signal, SIGSEGV) << "reading a released large array faults";
#endif
}

TEST_F(TessellateApi, AModelWithoutMeshesGetsEmptyRecordsAndANote) {
  use_model("square_plate.json");  // written by hand
  TevSurfaceTessellation* t = tessellate();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(size_of(t), 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(t[i].surface, model().surface_handle(i));
    EXPECT_EQ(t[i].point_count, 0);
    EXPECT_EQ(t[i].triangle_count, 0);
    EXPECT_EQ(t[i].points, nullptr);
    EXPECT_EQ(t[i].normals, nullptr);
    EXPECT_EQ(t[i].triangles, nullptr);
  }
  EXPECT_EQ(api::TevArrayFree(ctx, &t), 0);
  EXPECT_NE(transcript().find("note: TevPartTessellate: 7 of the 7 surfaces have no mesh"),
            std::string::npos)
      << transcript();
}

TEST_F(TessellateApi, ArraySizeOfAnEdgesTessellation) {
  TevPoint3d* points = nullptr;
  int count = 0;
  ASSERT_EQ(api::TevEdgeTessellationGet(ctx, edge("E22"), &points, nullptr, nullptr, nullptr, &count), 0);
  EXPECT_EQ(size_of(points), count);
  EXPECT_EQ(api::TevArrayFree(ctx, &points), 0);
}

TEST_F(TessellateApi, BadInputsAreRefused) {
  int junk[8] = {};
  TevMdl other = reinterpret_cast<TevMdl>(junk);
  TevSurfaceTessellation* t = nullptr;
  int size = 0;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    std::function<int()> call;
  } cases[] = {
      {"other model", [&] { return api::TevPartTessellate(ctx, other, 0.1, 0.5, 0, &t); }},
      {"null output", [&] { return api::TevPartTessellate(ctx, mdl(), 0.1, 0.5, 0, nullptr); }},
      {"negative chord", [&] { return api::TevPartTessellate(ctx, mdl(), -1, 0.5, 0, &t); }},
      {"chord not a number", [&] { return api::TevPartTessellate(ctx, mdl(), nan, 0.5, 0, &t); }},
      {"infinite angle", [&] { return api::TevPartTessellate(ctx, mdl(), 0.1, HUGE_VAL, 0, &t); }},
      {"size of no array", [&] { return api::TevArraySizeGet(ctx, junk, &size); }},
      {"size of null", [&] { return api::TevArraySizeGet(ctx, nullptr, &size); }},
  };
  for (const auto& c : cases) EXPECT_EQ(c.call(), TEV_TK_BAD_INPUTS) << c.what;
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(host().display().arrays_given(), 0);
  EXPECT_EQ(tevtest::count_of(transcript(), "note: "), std::size(cases));
  EXPECT_EQ(api::TevPartTessellate(ctx + 1, mdl(), 0.1, 0.5, 0, &t), TEV_TK_BAD_CONTEXT);
  EXPECT_EQ(api::TevArraySizeGet(ctx + 1, junk, &size), TEV_TK_BAD_CONTEXT);
}

}  // namespace
