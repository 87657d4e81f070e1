// Model files of version 2, as the part converter writes them: every kind
// of surface and curve loads, is evaluated the way the converter placed
// it, is refused with its place when malformed, and comes back the same
// from --dump-model. The flat JSON reader takes exactly the texts a
// reference JSON parser takes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <rapidjson/document.h>
#include <string>
#include <vector>

#include "model/demo_part.h"
#include "model/json_tree.h"
#include "model/json_write.h"
#include "model/model_json.h"
#include "model_text.h"
#include "paths.h"
#include "support/temp_dir.h"

namespace {

using hosttest::replaced;
using tevhost::CurveKind;
using tevhost::load_model_text;
using tevhost::Model;
using tevhost::Surface;
using tevhost::SurfaceKind;
using tevhost::Vec3;
using tevhost::operator+;
using tevhost::operator-;
using tevhost::operator*;

// Reads models/knob.json from the source directory again on each call.
std::string knob_text() { return tevtest::read_file(hosttest::source_dir() + "/models/knob.json"); }

// A load failure is recorded with EXPECT, not ASSERT, and the model is still returned to the
// caller.
Model load(const std::string& text) {
  Model m;
  std::string error;
  EXPECT_TRUE(load_model_text(text, "model.json", &m, &error)) << error;
  return m;
}

// The knob converted from its BREP file: a dome, a dimple, a round, a
// loft down to an ellipse and a countersunk hole.
TEST(ModelFileV2, AConvertedPartLoadsWithEveryKind) {
  // The source path and the tolerance of 2e-7 come from the file's own members; tolerance_given
  // shows that the tolerance was read from the file.
  Model m = load(knob_text());
  EXPECT_EQ(m.source, "tests/import/parts/knob.brep");
  EXPECT_TRUE(m.tolerance_given);
  EXPECT_NEAR(m.tolerance, 2e-7, 1e-12);
  // Counts surfaces per kind name, so each of the six kinds must appear at least once.
  std::map<std::string, int> kinds;
  for (const Surface& s : m.surfaces) ++kinds[s.kind_name()];
  for (const char* kind : {"plane", "cylinder", "cone", "sphere", "torus", "bspline"})
    EXPECT_GT(kinds[kind], 0) << kind;
  std::map<std::string, int> curves;
  for (const tevhost::Edge& e : m.edges) ++curves[e.curve.kind_name()];
  for (const char* curve : {"circle", "ellipse", "bspline"}) EXPECT_GT(curves[curve], 0) << curve;
  // Every surface of a converted part carries a mesh and a pick point; the next test relies on
  // both.
  for (const Surface& s : m.surfaces) {
    EXPECT_FALSE(s.mesh.triangles.empty()) << s.name;
    EXPECT_TRUE(s.has_pick_uv) << s.name;
  }
  // Each edge's tessellation holds at least its two ends.
  for (const tevhost::Edge& e : m.edges) EXPECT_GE(e.tessellation.size(), 2u) << e.name;
}

// The triangles of a mesh turn counter-clockwise about the side the
// surface's normal points to; the host's normal at a face's pick point
// agrees with the triangle there, and the point lies on the mesh.
TEST(ModelFileV2, NormalsAgreeWithTheMeshes) {
  Model m = load(knob_text());
  for (const Surface& s : m.surfaces) {
    SCOPED_TRACE(s.name + " (" + s.kind_name() + ")");
    // The point and normal the host works out at the surface's pick point.
    Surface::Eval e = m.evaluate(s, s.pick_uv[0], s.pick_uv[1]);
    // The triangle whose middle lies nearest the point.
    double best = 1e300;
    Vec3 facing{};
    for (const auto& t : s.mesh.triangles) {
      // The three corners of the triangle, looked up in the mesh points by index.
      const Vec3 &a = s.mesh.points[t[0]], &b = s.mesh.points[t[1]], &c = s.mesh.points[t[2]];
      const Vec3 middle = (1.0 / 3) * (a + b + c);
      const double d = tevhost::length(middle - e.xyz);
      // The cross product of (b - a) and (c - a) points to the side from which a, b, c turn
      // counter-clockwise. The comma expression updates best and facing together, only for a
      // nearer middle.
      if (d < best) best = d, facing = tevhost::unit(tevhost::cross(b - a, c - a));
    }
    // The middle of the nearest triangle must lie within 2 of the evaluated point.
    EXPECT_LT(best, 2.0) << "the pick point lies near the mesh";
    // A dot product above 0.5 between unit vectors means the two normals differ by less than 60
    // degrees.
    EXPECT_GT(tevhost::dot(facing, e.normal), 0.5);
  }
}

// Derivatives against differences of points, for every kind, at places
// that matter: a cone past its apex, a torus whose tube crosses its axis.
TEST(SurfaceEvaluation, DerivativesAndNormalsOfEveryKind) {
  // Puts a surface in a tilted frame with origin (1, 2, 3). axis2 = normal x axis1 completes the
  // frame. The surface is taken by value, so s itself is left as it is.
  auto frame = [](Surface s) {
    s.normal = tevhost::unit({0.2, -0.3, 1});
    s.axis1 = tevhost::reference_axis(s.normal);
    s.axis2 = tevhost::cross(s.normal, s.axis1);
    s.origin = {1, 2, 3};
    return s;
  };
  struct Case {
    const char* what;
    Surface s;
    double u, v;
  };
  std::vector<Case> cases;
  Surface s;
  // s is reused for every case, and `s = {}` clears the previous kind's members before each new
  // kind.
  s.kind = SurfaceKind::kCylinder, s.radius = 4, s.inward = true;
  cases.push_back({"inner cylinder", frame(s), 0.7, 2});
  s = {}, s.kind = SurfaceKind::kCone, s.radius = 3, s.half_angle = 0.5;
  cases.push_back({"cone", frame(s), 1.1, 1.5});
  cases.push_back({"cone past its apex", frame(s), 1.1, -9});
  s.inward = true;
  cases.push_back({"inner cone past its apex", frame(s), 4, -9});
  s = {}, s.kind = SurfaceKind::kSphere, s.radius = 5;
  cases.push_back({"sphere", frame(s), 2, 0.4});
  s.inward = true;
  cases.push_back({"cavity", frame(s), 2, -0.4});
  s = {}, s.kind = SurfaceKind::kTorus, s.radius = 10, s.minor_radius = 2;
  cases.push_back({"torus", frame(s), 0.3, 2.5});
  // With a major radius of 2 under the minor radius of 3, the tube passes through the axis.
  s.radius = 2, s.minor_radius = 3;
  cases.push_back({"torus crossing its axis", frame(s), 0.3, 3});
  // A quarter of a cylinder of radius 2 as a rational B-spline (degree 2
  // round, degree 1 along), 0 to 5 high.
  s = {}, s.kind = SurfaceKind::kBspline;
  // nu = 3 and nv = 2 poles, listed with v changing fastest. The knot counts are nu + degree_u + 1
  // = 6 and nv + degree_v + 1 = 4.
  s.net.degree_u = 2, s.net.degree_v = 1, s.net.nu = 3, s.net.nv = 2;
  s.net.poles = {{2, 0, 0}, {2, 0, 5}, {2, 2, 0}, {2, 2, 5}, {0, 2, 0}, {0, 2, 5}};
  // A middle weight of sqrt(0.5), which is cos 45 degrees, makes the quadratic row an exact
  // quarter circle.
  s.net.weights = {1, 1, std::sqrt(0.5), std::sqrt(0.5), 1, 1};
  s.net.knots_u = {0, 0, 0, 1, 1, 1};
  s.net.knots_v = {0, 0, 1, 1};
  cases.push_back({"rational B-spline", s, 0.35, 0.6});
  // An empty model, used only to call evaluate.
  Model m;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // First derivatives are checked against central differences (f(x + h) - f(x - h)) / 2h, whose
    // error shrinks with h squared.
    const double h = 1e-5;
    auto at = [&](double du, double dv) { return m.evaluate(c.s, c.u + du, c.v + dv).xyz; };
    Surface::Eval e = m.evaluate(c.s, c.u, c.v);
    auto near = [](const Vec3& a, const Vec3& b, double tol) {
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], tol) << k;
    };
    near(e.du, (0.5 / h) * (at(h, 0) - at(-h, 0)), 1e-5);
    near(e.dv, (0.5 / h) * (at(0, h) - at(0, -h)), 1e-5);
    // Second differences divide by g squared, so they use a larger step and a looser tolerance
    // than the first derivatives.
    const double g = 1e-3;
    near(e.duu, (1 / (g * g)) * (at(g, 0) - 2.0 * e.xyz + at(-g, 0)), 1e-3);
    near(e.dvv, (1 / (g * g)) * (at(0, g) - 2.0 * e.xyz + at(0, -g)), 1e-3);
    // The mixed derivative comes from the four diagonal neighbours divided by 4 g squared.
    near(e.duv, (0.25 / (g * g)) * (at(g, g) - at(g, -g) - at(-g, g) + at(-g, -g)), 1e-3);
    // The normal must have unit length and lie across both tangents.
    EXPECT_NEAR(tevhost::length(e.normal), 1, 1e-12);
    EXPECT_NEAR(tevhost::dot(e.normal, tevhost::unit(e.du)), 0, 1e-9);
    EXPECT_NEAR(tevhost::dot(e.normal, tevhost::unit(e.dv)), 0, 1e-9);
    if (c.s.kind == SurfaceKind::kBspline) {
      // On the cylinder, the normal along du x dv: away from its axis.
      EXPECT_NEAR(std::hypot(e.xyz[0], e.xyz[1]), 2, 1e-12);
      EXPECT_GT(e.normal[0] * e.xyz[0] + e.normal[1] * e.xyz[1], 0);
      continue;
    }
    // Away from where the material is: from the axis (cylinder, cone),
    // the centre (sphere) or the tube's core (torus); towards it inward.
    Vec3 r = e.xyz - c.s.origin;
    // r minus its part along the axis is the vector from the axis to the point.
    Vec3 from = r - tevhost::dot(r, c.s.normal) * c.s.normal;
    if (c.s.kind == SurfaceKind::kSphere) from = r;
    if (c.s.kind == SurfaceKind::kTorus) {
      // The centre of the tube's core at angle u lies at origin + radius * (cos u axis1 + sin u
      // axis2).
      const Vec3 radial = std::cos(c.u) * c.s.axis1 + std::sin(c.u) * c.s.axis2;
      from = e.xyz - (c.s.origin + c.s.radius * radial);
    }
    // A cone's normal has a part along the axis, so its dot product with the radial unit vector is
    // not plus or minus 1; only its sign is checked.
    if (c.s.kind == SurfaceKind::kCone) {
      // The cone's normal leans along the axis; across it, it points away
      // from the axis where the point actually lies.
      EXPECT_GT(tevhost::dot(e.normal, from) * (c.s.inward ? -1 : 1), 0);
      continue;
    }
    const double out = tevhost::dot(e.normal, tevhost::unit(from));
    // Outward surfaces must give +1 and inward ones -1.
    EXPECT_NEAR(out, c.s.inward ? -1 : 1, 1e-9);
  }
}

// A valid file of version 2 that the cases below break one thing in: a
// triangle with a mesh, a circle starting at a given point, an ellipse and
// a B-spline in no contour.
const char kBase[] = R"({
  "format": "tevhost-model", "version": 2, "name": "v2", "source": "v2.step", "units": "mm", "tolerance": 1e-6,
  "features": [{"type": 917, "label": "solid 1"}],
  "edges": [
    {"curve": "line", "from": [0, 0, 0], "to": [10, 0, 0]},
    {"curve": "line", "from": [10, 0, 0], "to": [0, 10, 0]},
    {"curve": "line", "from": [0, 10, 0], "to": [0, 0, 0]},
    {"curve": "circle", "center": [3, 3, 0], "radius": 1, "normal": [0, 0, 1], "from": [3, 4, 0]},
    {"curve": "ellipse", "center": [0, 0, 5], "normal": [0, 0, 1], "major_axis": [1, 0, 0], "major_radius": 4,
     "minor_radius": 2, "start_angle": 0, "end_angle": 3},
    {"curve": "bspline", "degree": 2, "poles": [[0, 0, 9], [1, 2, 9], [3, 2, 9], [4, 0, 9]],
     "knots": [0, 0, 0, 0.5, 1, 1, 1], "weights": [1, 2, 2, 1]}
  ],
  "surfaces": [
    {"feature": "F1", "kind": "plane", "origin": [0, 0, 0], "normal": [0, 0, 1], "x_axis": [0, 1, 0],
     "contours": [["E1", "E2", "E3"], ["E4"]], "pick_uv": [1, 1],
     "mesh": {"points": [[0, 0, 0], [10, 0, 0], [0, 10, 0]], "triangles": [[0, 1, 2]]}}
  ]
})";

// The first three edges are lines and the last three are a circle, an ellipse and a B-spline; the
// test checks where each curve runs.
TEST(ModelFileV2, TheBaseFileLoads) {
  Model m = load(kBase);
  ASSERT_EQ(m.edges.size(), 6u);
  EXPECT_EQ(m.units, "mm");
  // The circle starts at its "from".
  const tevhost::Curve& circle = m.edges[3].curve;
  // The circle's parameter runs from 0 to 1 over a full turn starting at (3, 4, 0), so both ends
  // have y = 4.
  EXPECT_NEAR(circle.point(0)[1], 4, 1e-12);
  EXPECT_NEAR(circle.point(1)[1], 4, 1e-12);
  // A quarter turn counter-clockwise about +Z moves the point from (3, 4) to (2, 3), so x = 2.
  EXPECT_NEAR(circle.point(0.25)[0], 2, 1e-12);
  // The ellipse: from (4, 0, 5) round to angle 3.
  const tevhost::Curve& ellipse = m.edges[4].curve;
  EXPECT_EQ(ellipse.kind, CurveKind::kEllipse);
  // With the major axis along x, the end at angle 3 is (4 cos 3, 2 sin 3, 5).
  EXPECT_NEAR(ellipse.point(1)[0], 4 * std::cos(3.0), 1e-12);
  EXPECT_NEAR(ellipse.point(1)[1], 2 * std::sin(3.0), 1e-12);
  // The B-spline runs from its first pole to its last.
  const tevhost::Curve& spline = m.edges[5].curve;
  EXPECT_EQ(spline.kind, CurveKind::kBspline);
  // The knots repeat 0 and 1 three times for degree 2, so the curve starts at the first pole (x =
  // 0) and ends at the last (x = 4).
  EXPECT_NEAR(spline.point(0)[0], 0, 1e-12);
  EXPECT_NEAR(spline.point(1)[0], 4, 1e-12);
  const double h = 1e-6;
  // The tangent at 0.3 is checked against a central difference with h = 1e-6.
  const Vec3 d = (0.5 / h) * (spline.point(0.3 + h) - spline.point(0.3 - h));
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(spline.tangent(0.3)[k], d[k], 1e-5);
  // The plane's u runs along its x axis.
  Surface::Eval e = m.evaluate(m.surfaces[0], 1, 0);
  EXPECT_NEAR(e.xyz[1], 1, 1e-12);
  EXPECT_EQ(m.surfaces[0].mesh.triangles.size(), 1u);
}

TEST(ModelFileV2, MalformedMembersAreRefusedWithTheirPlace) {
  const std::string t = kBase;
  struct Bad {
    const char* what;
    std::string text;
    const char* message;
  };
  // A cone header that replaces the plane's kind, origin and normal. x_axis is left in place, and
  // each cone case appends its own half_angle.
  const std::string cone = "\"kind\": \"cone\", \"origin\": [0, 0, 0], \"axis\": [0, 0, 1], \"radius\": 1, ";
  // Worked cases: "from" (3, 5, 0) lies 2 from the centre (3, 3, 0), not at the radius 1. With 4
  // poles and degree 2 there must be 4 + 2 + 1 = 7 knots. Knots are counted from 0, so 1 after 1.5
  // is knot 4. A mesh of three points has indices 0 to 2.
  const Bad cases[] = {
      {"tolerance 0", replaced(t, "\"tolerance\": 1e-6", "\"tolerance\": 0"),
       "at tolerance: the tolerance must be above 0"},
      {"units not a text", replaced(t, "\"units\": \"mm\"", "\"units\": 1"),
       "at units: expected a text, found a number"},
      {"x axis along the normal", replaced(t, "\"x_axis\": [0, 1, 0]", "\"x_axis\": [0, 0, 2]"),
       "at surfaces[0].x_axis: the x axis does not lie across the normal"},
      {"circle starting off it", replaced(t, "\"from\": [3, 4, 0]", "\"from\": [3, 5, 0]"),
       "at edges[3]: not a circle: the start point lies 2 from the centre, not at the radius 1"},
      {"ellipse wider across", replaced(t, "\"minor_radius\": 2", "\"minor_radius\": 5"),
       "at edges[4]: not an ellipse: the minor radius 5 is larger than the major radius 4"},
      {"ellipse running back", replaced(t, "\"end_angle\": 3", "\"end_angle\": -1"),
       "at edges[4]: not an ellipse: the angles must run upwards by at most 2 pi"},
      {"B-spline without a degree", replaced(t, "\"degree\": 2, ", ""),
       "at edges[5]: the member \"degree\" is missing"},
      {"B-spline of degree 0", replaced(t, "\"degree\": 2", "\"degree\": 0"),
       "at edges[5].degree: the degree must lie within 1 and 64"},
      {"B-spline of too few poles", replaced(t, "\"degree\": 2", "\"degree\": 4"),
       "at edges[5].poles: a B-spline of degree 4 needs at least 5 poles, not 4"},
      {"knots missing one", replaced(t, "[0, 0, 0, 0.5, 1, 1, 1]", "[0, 0, 0, 1, 1, 1]"),
       "at edges[5].knots: expected 7 knots (poles + degree + 1), found 6"},
      {"knots going back", replaced(t, "[0, 0, 0, 0.5, 1, 1, 1]", "[0, 0, 0, 1.5, 1, 1, 1]"),
       "at edges[5].knots: the knots decrease at knot 4"},
      {"weight of 0", replaced(t, "[1, 2, 2, 1]", "[1, 0, 2, 1]"),
       "at edges[5].weights[1]: a weight must be above 0"},
      {"weights too few", replaced(t, "[1, 2, 2, 1]", "[1, 2, 2]"),
       "at edges[5].weights: expected one weight per pole (4), found 3"},
      {"unknown curve", replaced(t, "\"curve\": \"ellipse\"", "\"curve\": \"parabola\""),
       "at edges[4].curve: unknown curve \"parabola\" (known: \"line\", \"arc\", \"circle\", \"ellipse\", "
       "\"spline\", \"bspline\")"},
      {"mesh index beyond its points", replaced(t, "[[0, 1, 2]]", "[[0, 1, 9]]"),
       "at surfaces[0].mesh.triangles[0][2]: the index 9 names no point of the mesh (it has 0 to 2)"},
      {"mesh index negative", replaced(t, "[[0, 1, 2]]", "[[0, -1, 2]]"),
       "at surfaces[0].mesh.triangles[0][1]: the index -1 names no point of the mesh"},
      {"mesh triangle of two", replaced(t, "[[0, 1, 2]]", "[[0, 1]]"),
       "at surfaces[0].mesh.triangles[0]: expected an array of 3 point indices, found an array of 2"},
      {"mesh point of two numbers", replaced(t, "[[0, 0, 0], [10", "[[0, 0], [10"),
       "at surfaces[0].mesh.points[0]: expected an array of 3 numbers (x, y, z), found an array of 2"},
      {"mesh without triangles", replaced(t, ", \"triangles\": [[0, 1, 2]]", ""),
       "at surfaces[0].mesh: the member \"triangles\" is missing"},
      {"mesh member unknown", replaced(t, "\"triangles\": [[0, 1, 2]]", "\"triangles\": [], \"normals\": []"),
       "at surfaces[0].mesh.normals: unknown member \"normals\" (known here: points, triangles)"},
      {"cone of half angle 0", replaced(t, "\"kind\": \"plane\", \"origin\": [0, 0, 0], \"normal\": [0, 0, 1], ",
                                              cone + "\"half_angle\": 0, "),
       "at surfaces[0].half_angle: the half angle must lie between -pi/2 and pi/2 and not be 0"},
      {"cone of half angle 2", replaced(t, "\"kind\": \"plane\", \"origin\": [0, 0, 0], \"normal\": [0, 0, 1], ",
                                              cone + "\"half_angle\": 2, "),
       "at surfaces[0].half_angle: the half angle must lie between -pi/2 and pi/2 and not be 0"},
      {"sphere without a radius",
       replaced(t, "\"kind\": \"plane\", \"origin\": [0, 0, 0], \"normal\": [0, 0, 1], \"x_axis\": [0, 1, 0]",
                "\"kind\": \"sphere\", \"center\": [0, 0, 0]"),
       "at surfaces[0]: the member \"radius\" is missing"},
      {"torus of minor radius 0",
       replaced(t, "\"kind\": \"plane\", \"origin\": [0, 0, 0], \"normal\": [0, 0, 1]",
                "\"kind\": \"torus\", \"center\": [0, 0, 0], \"axis\": [0, 0, 1], \"major_radius\": 3, "
                "\"minor_radius\": 0"),
       "at surfaces[0].minor_radius: the minor radius must be above 0"},
      {"B-spline surface of uneven rows",
       replaced(
           t, "\"kind\": \"plane\", \"origin\": [0, 0, 0], \"normal\": [0, 0, 1], \"x_axis\": [0, 1, 0]",
           "\"kind\": \"bspline\", \"degree_u\": 1, \"degree_v\": 1, \"poles\": [[[0, 0, 0], [0, 1, 0]], "
           "[[1, 0, 0]]], \"knots_u\": [0, 0, 1, 1], \"knots_v\": [0, 0, 1, 1]"),
       "at surfaces[0].poles[1]: a row of 1 poles; the first row has 2"},
      {"B-spline surface of short weights",
       replaced(
           t, "\"kind\": \"plane\", \"origin\": [0, 0, 0], \"normal\": [0, 0, 1], \"x_axis\": [0, 1, 0]",
           "\"kind\": \"bspline\", \"degree_u\": 1, \"degree_v\": 1, \"poles\": [[[0, 0, 0], [0, 1, 0]], "
           "[[1, 0, 0], [1, 1, 0]]], \"knots_u\": [0, 0, 1, 1], \"knots_v\": [0, 0, 1, 1], \"weights\": "
           "[[1, 1], [1]]"),
       "at surfaces[0].weights[1]: expected 2 weights, one per pole, found 1"},
      {"edge leaving a cone",
       replaced(t, "\"kind\": \"plane\", \"origin\": [0, 0, 0], \"normal\": [0, 0, 1], \"x_axis\": [0, 1, 0]",
                "\"kind\": \"cone\", \"origin\": [0, 0, 0], \"axis\": [0, 0, 1], \"radius\": 1, "
                "\"half_angle\": 0.5"),
       "at surfaces[0].contours[0][0]: E1 leaves the cone of S1: a point of it lies"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.what);
    Model m = tevhost::demo_part();
    std::string error;
    EXPECT_FALSE(load_model_text(c.text, "model.json", &m, &error));
    // Unlike the version 1 test, only the piece of the message is checked, not the file name at
    // the start of the error.
    EXPECT_NE(error.find(c.message), std::string::npos) << "error: " << error << "\nwanted: " << c.message;
    EXPECT_EQ(m.name, "demo plate") << "a refused file leaves the model as it was";
  }
}

// --dump-model writes every member back: the dump reads as the same model
// and dumps to the same text again.
TEST(ModelFileV2, DumpRoundTrips) {
  // Both the small base file and the converted knob go through the same round trip.
  for (const std::string& text : {std::string(kBase), knob_text()}) {
    Model first = load(text);
    const std::string dumped = tevhost::model_to_json(first);
    // The dump is always written as version 2, even when read from a version 2 file written by
    // hand.
    EXPECT_NE(dumped.find("\"version\": 2"), std::string::npos);
    Model second = load(dumped);
    // Dumping the reloaded model must give the same text again, byte for byte.
    EXPECT_EQ(tevhost::model_to_json(second), dumped);
    EXPECT_EQ(second.source, first.source);
    EXPECT_EQ(second.tolerance, first.tolerance);
    ASSERT_EQ(second.surfaces.size(), first.surfaces.size());
    ASSERT_EQ(second.edges.size(), first.edges.size());
    for (size_t i = 0; i < first.surfaces.size(); ++i) {
      const Surface &a = first.surfaces[i], &b = second.surfaces[i];
      SCOPED_TRACE(a.name);
      EXPECT_EQ(a.kind, b.kind);
      EXPECT_EQ(a.inward, b.inward);
      EXPECT_EQ(a.flip, b.flip);
      EXPECT_EQ(a.mesh.points, b.mesh.points);
      EXPECT_EQ(a.mesh.triangles, b.mesh.triangles);
      EXPECT_EQ(a.pick_uv, b.pick_uv);
      // Evaluating each surface at its pick point must give the same point within 1e-9 after the
      // round trip.
      Surface::Eval ea = first.evaluate(a, a.pick_uv[0], a.pick_uv[1]);
      Surface::Eval eb = second.evaluate(b, b.pick_uv[0], b.pick_uv[1]);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(ea.xyz[k], eb.xyz[k], 1e-9);
    }
    for (size_t i = 0; i < first.edges.size(); ++i) {
      SCOPED_TRACE(first.edges[i].name);
      EXPECT_EQ(first.edges[i].curve.kind, second.edges[i].curve.kind);
      EXPECT_EQ(first.edges[i].tessellation, second.edges[i].tessellation);
      // Points at the start, inside and at the end of each curve must agree within 1e-8.
      for (double t : {0.0, 0.4, 1.0})
        for (int k = 0; k < 3; ++k)
          EXPECT_NEAR(first.edges[i].curve.point(t)[k], second.edges[i].curve.point(t)[k], 1e-8);
    }
  }
}

// The flat reader and a reference parser agree on what is JSON, and on
// the values of what is (but for a member named twice, which the host
// refuses).
bool same(const tevhost::JsonTree& t, std::uint32_t i, const rapidjson::Value& j) {
  using Type = tevhost::JsonTree::Type;
  // Returns true only when the node and the reference value have the same type and the same value,
  // with arrays and objects compared element by element.
  const tevhost::JsonTree::Node& n = t.node(i);
  switch (n.type) {
    case Type::kNull:
      return j.IsNull();
    case Type::kBoolean:
      return j.IsBool() && j.GetBool() == n.boolean;
    case Type::kInteger:
      // Plain numbers must fall on the same side in both readers; 18446744073709551616, one past
      // the largest 64-bit value, must be a float in both.
      return j.IsInt64() && j.GetInt64() == n.integer;
    case Type::kUnsigned:
      return j.IsUint64() && j.GetUint64() == n.unsigned_;
    case Type::kFloat:
      // Exact comparison is possible because the reference is told to read numbers with full
      // precision.
      return j.IsDouble() && j.GetDouble() == n.number;
    case Type::kString:
      return j.IsString() && std::string_view(j.GetString(), j.GetStringLength()) == t.string(i);
    case Type::kArray: {
      if (!j.IsArray() || j.Size() != n.count) return false;
      // first(i) is the first child of node i, and next skips past a node's whole subtree to its
      // sibling.
      std::uint32_t c = tevhost::JsonTree::first(i);
      for (rapidjson::SizeType k = 0; k < n.count; ++k, c = t.next(c))
        if (!same(t, c, j[k])) return false;
      return true;
    }
    case Type::kObject: {
      if (!j.IsObject() || j.MemberCount() != n.count) return false;
      // The children of an object alternate: the name node at k, then its value at k + 1. next(k +
      // 1) lands on the next name, and members must come in document order.
      std::uint32_t k = tevhost::JsonTree::first(i);
      for (const auto& member : j.GetObject()) {
        const std::string_view name(member.name.GetString(), member.name.GetStringLength());
        if (t.string(k) != name || !same(t, k + 1, member.value)) return false;
        k = t.next(k + 1);
      }
      return true;
    }
  }
  // Reached only for a type the switch does not list.
  return false;
}

void expect_agreement(const std::string& text) {
  tevhost::JsonTree tree;
  tevhost::JsonSyntax error;
  // The host's flat reader; on failure, error says whether it was a syntax error and holds the
  // message.
  const bool ours = tree.parse(text, &error);
  // The reference reads no byte order mark; it reads numbers exactly and
  // checks UTF-8 when told to.
  const bool mark = text.rfind("\xEF\xBB\xBF", 0) == 0;
  rapidjson::Document reference;
  // Full precision gives correctly rounded doubles for the exact float comparison. Encoding
  // validation makes the reference refuse bad UTF-8, as the host does.
  reference.Parse<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseValidateEncodingFlag>(
      text.data() + (mark ? 3 : 0), text.size() - (mark ? 3 : 0));
  const bool theirs = !reference.HasParseError();
  // The only disagreement allowed: the reference takes a member named twice, and the host refuses
  // it with a non-syntax error that says "is given twice".
  if (theirs && !ours && !error.syntax && error.text.find("is given twice") != std::string::npos) return;
  // ASSERT makes a disagreement a fatal failure, which the mutation test checks to stop early.
  ASSERT_EQ(ours, theirs) << "text: " << text << "\nours: " << error.text;
  if (ours) {
    EXPECT_TRUE(same(tree, tree.root(), reference)) << "text: " << text;
  }
}

TEST(JsonReader, TakesWhatJsonAllows) {
  // Texts both readers take come first and texts both refuse come second; expect_agreement judges
  // each, so the split only guides the reader. Numbers sit at the edges of the 64-bit and double
  // ranges: 1e-400 is taken and 1e400 is refused.
  const char* const texts[] = {
      "{}",
      "[]",
      "5",
      "-0",
      "0.5e-3",
      "1E+2",
      "\"a\"",
      "true",
      "null",
      " \t\r\n[1 , 2]\n",
      "\xEF\xBB\xBF{\"a\": 1}",  // a byte order mark
      "\"\\u00e9\\uD83D\\uDE00\\n\\/\"",
      "\"\xC3\xA9\xF0\x9F\x98\x80\"",
      "18446744073709551615",
      "18446744073709551616",
      "-9223372036854775808",
      "-9223372036854775809",
      "1e-400",
      "4.9e-324",
      "1.7976931348623157e308",
      "[[[[[[[[]]]]]]]]",
      // Refused:
      "",
      " ",
      "{",
      "[1,]",
      "{\"a\":1,}",
      "{\"a\" 1}",
      "[1 2]",
      "01",
      "-",
      "1.",
      "1e",
      ".5",
      "+1",
      "1e400",
      "-1e400",
      "nul",
      "truee",
      "[true false]",
      "{} x",
      "\"\\uD800\"",
      "\"\\uD800\\u0041\"",
      "\"\\x\"",
      "\"\\u12G4\"",
      "\"a\nb\"",
      "\"\xC0\x80\"",
      "\"\xED\xA0\x80\"",
      "\"\xF4\x90\x80\x80\"",
      "\"\xFF\"",
      "\"\xE2\x82\"",
      "\f[]",
      "[1]\f",
      "{1: 2}",
      "'a'",
      "NaN",
      "Infinity",
      "[-]",
      "\"abc",
  };
  for (const char* text : texts) expect_agreement(text);
}

// What the reference lets pass and the host refuses, each with its place:
// a second half of a surrogate pair alone, and a member named twice
// (which would otherwise silently take one of the two values).
TEST(JsonReader, RefusesLoneSurrogatesAndMembersNamedTwice) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Columns count from 1 and point at the opening quote of the name: in {"a": 1, "a": 2}, the
  // first "a" is at column 2 and the second at column 10. The path gives the member's place, such
  // as a.b[1].c.
  const Case cases[] = {
      {"\"\\uDC00\"",
       "m.json: line 1, column 2: not valid JSON: syntax error while parsing value - invalid string: a second half "
       "of a surrogate pair stands alone"},
      {"{\"a\": 1, \"a\": 2}",
       "m.json: line 1, column 10: at a: the member \"a\" is given twice (first at line 1, column 2)"},
      {"{\"edges\": [{}, {\"to\": 1,\n \"x\": 2, \"to\": 3}]}",
       "m.json: line 2, column 10: at edges[1].to: the member \"to\" is given twice (first at line 1, column 17)"},
      // Larger objects are checked another way.
      {"{\"k1\": 1, \"k2\": 1, \"k3\": 1, \"k4\": 1, \"k5\": 1, \"k6\": 1, \"k7\": 1, \"k8\": 1, \"k9\": 1, \"k3\": 1}",
       "m.json: line 1, column 83: at k3: the member \"k3\" is given twice (first at line 1, column 20)"},
      {"{\"a\": {\"b\": [1, {\"c\": 1, \"c\": 1}]}}",
       "m.json: line 1, column 26: at a.b[1].c: the member \"c\" is given twice (first at line 1, column 18)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Model m = tevhost::demo_part();
    std::string error;
    EXPECT_FALSE(tevhost::load_model_text(c.text, "m.json", &m, &error));
    // The whole error must match exactly: file, line, column, path and text.
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(m.name, "demo plate") << "a refused file leaves the model as it was";
  }
}

// The writer: numbers in their shortest text that reads back the same,
// texts escaped and always valid UTF-8, the two layouts.
TEST(JsonWriter, WritesNumbersTextsAndLayouts) {
  const std::pair<double, const char*> numbers[] = {
      {10, "10.0"},
      {0.0001, "0.0001"},
      {1e-5, "1e-05"},
      {1.5e20, "1.5e+20"},
      {123456789012345.0, "123456789012345.0"},
      {1234567890123456.0, "1.234567890123456e+15"},
      {0.1 + 0.2, "0.30000000000000004"},
      {3.826323, "3.826323"},
      {-0.0, "-0.0"},
      {std::nan(""), "null"},
  };
  // Whole numbers keep ".0" so they read back as floats. NaN has no JSON form and is written as
  // null. 0.1 + 0.2 needs 17 digits because no shorter text reads back as the same double.
  for (const auto& [value, text] : numbers) {
    std::string out;
    tevhost::append_json_number(&out, value);
    EXPECT_EQ(out, text);
  }

  // Compact layout adds no spaces or line breaks.
  tevhost::JsonWriter compact(tevhost::JsonWriter::Layout::kCompact);
  compact.begin_object();
  compact.key("t");
  // The quote, the backslash, the newline and the control byte are escaped. The valid two-byte
  // sequence passes unchanged, and the byte that is not UTF-8 is replaced by the sequence seen in
  // the expected text.
  compact.text("a\"b\\\n\x01\xC3\xA9\xFF");
  compact.key("l");
  compact.begin_array();
  compact.integer(-3);
  compact.boolean(true);
  compact.begin_array();
  compact.end_array();
  compact.end_array();
  compact.end_object();
  EXPECT_EQ(compact.text(), "{\"t\":\"a\\\"b\\\\\\n\\u0001\xC3\xA9\xEF\xBF\xBD\",\"l\":[-3,true,[]]}");

  // Line layout puts each member of the top object and each element of the list on its own line,
  // indented two spaces per level. The small object {"p": [...]} stays on one line, and the empty
  // array spans two lines.
  tevhost::JsonWriter lines(tevhost::JsonWriter::Layout::kLines);
  lines.begin_object();
  lines.key("a");
  lines.integer(1);
  lines.key("list");
  lines.begin_array();
  lines.begin_object();
  lines.key("p");
  lines.begin_array();
  lines.number(1);
  lines.number(2);
  lines.end_array();
  lines.end_object();
  lines.integer(2);
  lines.end_array();
  lines.key("none");
  lines.begin_array();
  lines.end_array();
  lines.end_object();
  EXPECT_EQ(lines.text(), "{\n  \"a\": 1,\n  \"list\": [\n    {\"p\": [1.0, 2.0]},\n    2\n  ],\n  \"none\": [\n  ]\n}\n");
}

TEST(JsonWriter, EveryNumberReadsBackAsTheSameDouble) {
  // A xorshift generator with a fixed seed, so every run tests the same 20000 bit patterns.
  std::uint64_t state = 88172645463325252ull;
  auto next = [&] { return state ^= state << 13, state ^= state >> 7, state ^= state << 17; };
  for (int i = 0; i < 20000; ++i) {
    double v = 0;
    const std::uint64_t bits = next();
    // Uses the random bits as a double, so every sign, exponent and fraction is possible;
    // infinities and NaN are skipped.
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) continue;
    std::string text;
    tevhost::append_json_number(&text, v);
    tevhost::JsonTree tree;
    ASSERT_TRUE(tree.parse(text)) << text;
    const tevhost::JsonTree::Node& n = tree.node(tree.root());
    // The written text must read back as a float and not as an integer, even for whole values.
    ASSERT_EQ(n.type, tevhost::JsonTree::Type::kFloat) << text;
    // memcmp compares bits, so -0.0 must come back as -0.0, which == alone would not tell apart
    // from 0.0.
    ASSERT_EQ(std::memcmp(&n.number, &v, sizeof v), 0) << text;
  }
}

TEST(JsonReader, AgreesOnMutatedModelFiles) {
  // Bytes changed, dropped and put in at random (the same every run).
  const std::string base = kBase;
  std::uint32_t state = 12345;
  // A linear congruential step modulo 2 to the 32; only bits 8 to 31 are returned.
  auto next = [&]() { return state = state * 1103515245u + 12345u, (state >> 8) & 0xFFFFFF; };
  const char pool[] = "{}[],:\"\\0123456789.eE+-tfnu \n\xC3\xA9\xFF";
  for (int round = 0; round < 3000; ++round) {
    std::string text = base;
    // One to three edits per round, each an overwrite, a deletion or an insertion at a random
    // place in the current text.
    for (int edits = 1 + static_cast<int>(next() % 3); edits > 0; --edits) {
      const size_t at = next() % text.size();
      const char c = pool[next() % (sizeof pool - 1)];
      switch (next() % 3) {
        case 0:
          text[at] = c;
          break;
        case 1:
          text.erase(at, 1);
          break;
        default:
          text.insert(at, 1, c);
      }
    }
    expect_agreement(text);
    // Stops at the first disagreement instead of repeating it over the remaining rounds.
    if (HasFatalFailure()) return;
  }
}

}  // namespace
