// The host functions that inquire into the model, against the demo part:
// surface kinds and records (the record describes the very surface the
// host evaluates), spline records, identifiers, the visit of every
// surface, edge lengths, contour traversal, names and the model's
// outline. Bad input gets TEV_TK_BAD_INPUTS and a note.
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "geom_fixture.h"
#include "model/model_json.h"
#include "support/expect.h"
#include "tev/tev_status.h"

namespace api = tevhost::api;
using hosttest::GeomHost;
using tevhost::Vec3;
using tevhost::operator+;
using tevhost::operator-;
using tevhost::operator*;

namespace {

constexpr double kPi = 3.14159265358979323846;

class InquiryApi : public GeomHost {
 protected:
  // Fetches the surface's geometry record and checks that the outer type matches the record's
  // header. Returns nullptr when no data came back, so callers ASSERT_NE before using it.
  TevSurfacedata* surface_record(const std::string& name) {
    TevGeomitemdata* data = nullptr;
    EXPECT_EQ(api::TevSurfaceDataGet(ctx, surface(name), &data), 0);
    if (data == nullptr) return nullptr;
    EXPECT_EQ(data->type, data->surface->head.type) << "the record's type is the surface's";
    return data->surface;
  }
  // Parses JSON text (reported under the name "inline") and installs it as the host's model. The
  // ASSERT returns from this function early on failure, but the test itself carries on.
  void use_model(const char* json) {
    tevhost::Model m;
    std::string error;
    ASSERT_TRUE(tevhost::load_model_text(json, "inline", &m, &error)) << error;
    host().set_model(std::move(m));
  }
};

Vec3 vec(const double* v) { return {v[0], v[1], v[2]}; }

void expect_near(const Vec3& a, const Vec3& b, const char* what) {
  // Compares each coordinate with an absolute tolerance of 1e-9 and names the failing index.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], 1e-9) << what << " [" << k << "]";
}

TEST_F(InquiryApi, SurfaceKinds) {
  const struct {
    const char* surface;
    int type;
  } cases[] = {
      {"S1", TEV_SRF_PLANE},    {"S3", TEV_SRF_PLANE},     {"S4", TEV_SRF_CYLINDER},
      {"S6", TEV_SRF_CYLINDER}, {"S8", TEV_SRF_EXTRUSION}, {"S10", TEV_SRF_CYLINDER},
  };
  for (const auto& c : cases) {
    int type = 0;
    EXPECT_EQ(api::TevSurfaceTypeGet(ctx, surface(c.surface), &type), 0) << c.surface;
    EXPECT_EQ(type, c.type) << c.surface;
  }
}

// The frame's surface at (u, v) by the record's own formulas, and the
// normal out of the material: +-(dS/du x dS/dv) by the reversed word.
struct FromRecord {
  Vec3 point, normal;
};
// Any record that is not a plane is read as a cylinder. For the cylinder, cross(du, dv) points
// along the radial direction, outward from the axis, before reversal; for the plane it is x cross
// y.
FromRecord evaluate(const TevSurfacedata& d, double u, double v) {
  const TevSurfaceframe& f = d.plane.frame;  // every framed record has it at byte 8
  const Vec3 o = vec(f.origin), x = vec(f.x_axis), y = vec(f.y_axis), z = vec(f.z_axis);
  FromRecord r;
  Vec3 du, dv;
  if (d.head.type == TEV_SRF_PLANE) {
    r.point = o + u * x + v * y;
    du = x, dv = y;
  } else {
    const double radius = d.cylinder.radius;
    const Vec3 radial = std::cos(u) * x + std::sin(u) * y;
    r.point = o + radius * radial + v * z;
    du = radius * (-std::sin(u) * x + std::cos(u) * y), dv = z;
  }
  r.normal = tevhost::unit(tevhost::cross(du, dv));
  // A reversed record flips the normal; S10, the hole's wall, has reversed 1, so its normal points
  // toward the axis.
  if (d.head.reversed) r.normal = -1.0 * r.normal;
  return r;
}

TEST_F(InquiryApi, SurfaceRecordDescribesTheSurfaceTheHostEvaluates) {
  for (const char* name : {"S1", "S2", "S3", "S4", "S5", "S6", "S9", "S10"}) {
    SCOPED_TRACE(name);
    const TevSurfacedata* d = surface_record(name);
    ASSERT_NE(d, nullptr);
    // Three (u, v) pairs per surface, so a record that agrees only at the origin still fails.
    for (const auto& uv : {std::array<double, 2>{0, 0}, {1.25, 3.5}, {4, 7}}) {
      double at[2] = {uv[0], uv[1]}, xyz[3], normal[3];
      // The two nullptr arguments skip the outputs this test does not compare; only the point and
      // the normal are checked.
      ASSERT_EQ(api::TevSurfaceXyzdataEval(ctx, surface(name), at, xyz, nullptr, nullptr, normal), 0);
      const FromRecord r = evaluate(*d, uv[0], uv[1]);
      expect_near(r.point, vec(xyz), "point");
      expect_near(r.normal, vec(normal), "normal");
    }
  }
}

TEST_F(InquiryApi, SurfaceRecordValues) {
  const struct {
    const char* surface;
    int reversed;
    double radius;
    Vec3 origin, axis;
  } cases[] = {
      {"S1", 0, 0, {0, 0, 10}, {0, 0, 1}},     // top face
      {"S2", 0, 0, {0, 0, 0}, {0, 0, -1}},     // bottom face
      {"S4", 0, 20, {80, 20, 0}, {0, 0, 1}},   // the round: material inside
      {"S6", 1, 10, {100, 50, 0}, {0, 0, 1}},  // the notch faces its axis
      {"S10", 1, 5, {30, 40, 0}, {0, 0, 1}},   // the hole's wall
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.surface);
    const TevSurfacedata* d = surface_record(c.surface);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->head.reversed, c.reversed);
    expect_near(vec(d->plane.frame.origin), c.origin, "origin");
    expect_near(vec(d->plane.frame.z_axis), c.axis, "z axis");
    // A radius of 0 in the table marks a plane, which has no radius to check.
    if (c.radius > 0) {
      EXPECT_EQ(d->cylinder.radius, c.radius);
    }
    // Bytes as the layout fixes them: the reversed word at 4, z at 80.
    int reversed = -1;
    double z2 = 0;
    // Reads the reversed word straight from byte 4, so the record's binary layout is pinned as
    // well as its field names.
    std::memcpy(&reversed, reinterpret_cast<const char*>(d) + 4, sizeof reversed);
    std::memcpy(&z2, reinterpret_cast<const char*>(d) + 96, sizeof z2);
    EXPECT_EQ(reversed, c.reversed);
    EXPECT_EQ(z2, c.axis[2]);
  }
  // The wavy back: the bottom spline moved up by the direction.
  const TevSurfacedata* back = surface_record("S8");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->head.type, TEV_SRF_EXTRUSION);
  EXPECT_EQ(back->head.reversed, 0);
  expect_near(vec(back->extrusion.direction), {0, 0, 10}, "direction");
  EXPECT_EQ(back->extrusion.profile, edge("E13"));
}

TEST_F(InquiryApi, SplineRecordGivesItsPointsParametersAndTangents) {
  TevGeomitemdata* data = nullptr;
  ASSERT_EQ(api::TevEdgeDataGet(ctx, edge("E6"), &data), 0);
  ASSERT_EQ(data->type, TEV_CURVE_SPLINE);
  const TevSplinedata& s = data->curve->spline;
  ASSERT_EQ(s.count, 4);
  const tevhost::Curve& curve = model().edges[5].curve;
  for (int i = 0; i < s.count; ++i) {
    SCOPED_TRACE(i);
    // The 4 points get evenly spaced parameters: 0, 1/3, 2/3 and 1.
    EXPECT_DOUBLE_EQ(s.params[i], i / 3.0);
    expect_near(vec(s.points[i]), curve.points[i], "point");
    expect_near(vec(s.tangents[i]), curve.tangent(i / 3.0), "tangent");
  }
  // The curve leaves its first point towards the second: 3 (p1 - p0).
  expect_near(vec(s.tangents[0]), {-90, 24, 0}, "first tangent");
  // Spoilt by the plug-in, whole again on the next call, at the same place.
  const double* params = s.params;
  // Overwrite the pointer as a careless plug-in might; the next call must rewrite the record and
  // point to the same params array as before.
  data->curve->spline.params = nullptr;
  TevGeomitemdata* again = nullptr;
  ASSERT_EQ(api::TevEdgeDataGet(ctx, edge("E6"), &again), 0);
  EXPECT_EQ(again->curve->spline.params, params);
}

TEST_F(InquiryApi, IdentifiersAndItemsOfEdgesAndSurfaces) {
  for (const char* name : {"E1", "E22", "E25"}) {
    int id = 0;
    ASSERT_EQ(api::TevEdgeIdGet(ctx, edge(name), &id), 0);
    // item(name).id is the fixture's own id for the item, so both lookups must agree.
    EXPECT_EQ(id, item(name).id) << name;
    TevGeomitem it{};
    ASSERT_EQ(api::TevEdgeToGeomitem(ctx, mdl(), edge(name), &it), 0);
    EXPECT_EQ(it.type, TEV_ITEM_EDGE);
    EXPECT_EQ(it.id, id);
    EXPECT_EQ(it.owner, mdl());
  }
  for (const char* name : {"S1", "S10"}) {
    int id = 0;
    ASSERT_EQ(api::TevSurfaceIdGet(ctx, surface(name), &id), 0);
    EXPECT_EQ(id, item(name).id) << name;
  }
}

// The visit of every surface: the callbacks are plain functions.
struct SurfaceVisit {
  std::vector<std::string> filtered, acted;
  std::vector<void*> data;
  std::string pass_over, stop_at;
};
// The callbacks are plain function pointers, so they reach the current visit's record through this
// global. Each case sets it before the visit and clears it afterwards.
SurfaceVisit* visit = nullptr;

std::string name_of_surface(TevSurface s) {
  const tevhost::Model& m = tevhost::current_host().model();
  const int i = m.surface_index(s);
  return i < 0 ? "?" : m.surfaces[i].name;
}
TevStatus surface_filter(TevSurface s, void* data) {
  visit->filtered.push_back(name_of_surface(s));
  visit->data.push_back(data);
  // TEV_TK_CONTINUE from the filter skips the action for that surface; 0 lets it run.
  return name_of_surface(s) == visit->pass_over ? TEV_TK_CONTINUE : 0;
}
TevStatus surface_action(TevSurface s, TevStatus, void* data) {
  visit->acted.push_back(name_of_surface(s));
  visit->data.push_back(data);
  // Returning TEV_TK_E_FOUND ends the visit, and the visit returns that status.
  return name_of_surface(s) == visit->stop_at ? TEV_TK_E_FOUND : 0;
}

TEST_F(InquiryApi, SurfaceVisitFiltersPassesOverAndStops) {
  using Names = std::vector<std::string>;
  const struct {
    const char* what;
    bool filter;
    const char* pass_over;
    const char* stop_at;
    int result;
    Names acted;
  } cases[] = {
      {"every surface", false, "", "", 0, {"S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9", "S10"}},
      {"S2 passed over, stopped at S4", true, "S2", "S4", TEV_TK_E_FOUND, {"S1", "S3", "S4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SurfaceVisit seen{{}, {}, {}, c.pass_over, c.stop_at};
    visit = &seen;
    int word = 0;
    EXPECT_EQ(
        api::TevSolidSurfaceVisit(ctx, mdl(), surface_action, c.filter ? surface_filter : nullptr, &word),
        c.result);
    EXPECT_EQ(seen.acted, c.acted);
    // Every filter and action call received the same data pointer that was passed to the visit.
    for (void* d : seen.data) EXPECT_EQ(d, &word);
    visit = nullptr;
  }
}

TEST_F(InquiryApi, EdgeLengths) {
  const struct {
    const char* edge;
    double length;
  } cases[] = {{"E1", 80}, {"E15", 10}, {"E22", 5 * kPi}, {"E2", 10 * kPi}, {"E4", 10 * kPi}};
  for (const auto& c : cases) {
    double length = 0;
    ASSERT_EQ(api::TevEdgeLengthEval(ctx, edge(c.edge), &length), 0) << c.edge;
    EXPECT_NEAR(length, c.length, 1e-9) << c.edge;
  }
  // The spline: as long as a polyline of many points along it, and no shorter.
  const tevhost::Curve& spline = model().edges[5].curve;
  double polyline = 0;
  // A chord is never longer than the arc it cuts off, so the sum of 200000 chords is a lower
  // bound. The exact length may exceed it only slightly, as the two checks below require.
  const int n = 200000;
  for (int i = 0; i < n; ++i)
    polyline += tevhost::length(spline.point((i + 1.0) / n) - spline.point(i * 1.0 / n));
  double length = 0;
  ASSERT_EQ(api::TevEdgeLengthEval(ctx, edge("E6"), &length), 0);
  EXPECT_NEAR(length, polyline, 1e-6);
  EXPECT_GE(length, polyline - 1e-9);
}

TEST_F(InquiryApi, ContourTraversalOuterFirst) {
  const struct {
    int contour;  // index into the model's contours
    int traversal;
  } cases[] = {{0, TEV_CONTOUR_OUTER}, {1, TEV_CONTOUR_INNER}};
  for (const auto& c : cases) {
    SCOPED_TRACE(model().contours[c.contour].name);
    // Contour 0 of S1 is its outer loop and contour 1 an inner one.
    int traversal = 0;
    ASSERT_EQ(api::TevContourTraversalGet(ctx, model().contour_handle(c.contour), &traversal), 0);
    EXPECT_EQ(traversal, c.traversal);
  }
  EXPECT_EQ(model().contours[0].name, "S1/C1");
  EXPECT_EQ(model().contours[1].name, "S1/C2");
}

// Builds the string up to the first zero unit in the name buffer.
std::u16string wide(const TevName name) { return std::u16string(name); }

TEST_F(InquiryApi, NamesOfTheModelAndItsItems) {
  TevName name = {};
  ASSERT_EQ(api::TevMdlNameGet(ctx, mdl(), name), 0);
  EXPECT_EQ(wide(name), u"demo plate");
  const struct {
    const char* item;
    const char16_t* name;
  } cases[] = {{"F2", u"hole"}, {"F1", u"plate"}, {"S10", u"hole wall"}, {"E22", u"hole rim top"}};
  for (const auto& c : cases) {
    TevModelitem it = item(c.item);
    ASSERT_EQ(api::TevModelitemNameGet(ctx, &it, name), 0) << c.item;
    EXPECT_EQ(wide(name), c.name) << c.item;
  }
}

TEST_F(InquiryApi, ItemWithoutALabelGoesByItsNameAndALongNameIsCut) {
  // 62 letters and then a character outside the first plane (two units):
  // cut before it, never between its halves.
  const std::string long_label = std::string(62, 'x') + "\xF0\x9F\x94\xA9" + "tail";
  use_model((R"({"name": "tiny", "features": [{"type": 917, "label": ")" + long_label + R"("}],
      "edges": [{"curve": "line", "from": [0, 0, 0], "to": [1, 0, 0]},
                {"curve": "line", "from": [1, 0, 0], "to": [0, 1, 0]},
                {"curve": "line", "from": [0, 1, 0], "to": [0, 0, 0]}],
      "surfaces": [{"feature": "F1", "kind": "plane", "origin": [0, 0, 0], "normal": [0, 0, 1],
                    "contours": [["E1", "E2", "E3"]]}]})")
                .c_str());
  TevName name;
  // Filling with '#' makes any unit the call leaves unwritten show up in the result.
  std::fill(std::begin(name), std::end(name), u'#');
  TevModelitem e2 = item("E2");
  ASSERT_EQ(api::TevModelitemNameGet(ctx, &e2, name), 0);
  // E2 has no label, so its name is its generated name "E2".
  EXPECT_EQ(wide(name), u"E2");
  TevModelitem f1 = item("F1");
  // The cut name comes back with TEV_TK_LINE_TOO_LONG and a note in the transcript.
  EXPECT_EQ(api::TevModelitemNameGet(ctx, &f1, name), TEV_TK_LINE_TOO_LONG);
  EXPECT_EQ(wide(name), std::u16string(62, u'x'));
  EXPECT_NE(transcript().find("note: TevModelitemNameGet: the name \"xxxx"), std::string::npos)
      << transcript();
}

TEST_F(InquiryApi, OutlineOfTheDemoPart) {
  TevOutline outline = {};
  ASSERT_EQ(api::TevSolidOutlineGet(ctx, mdl(), outline), 0);
  // The wavy back rises above y = 80 between its points; the box holds
  // its highest point, found here by sampling densely.
  const tevhost::Curve& spline = model().edges[5].curve;
  // The spline's highest y is found by sampling 200001 evenly spaced parameters; the outline's
  // high corner must reach it to within 1e-9 and not fall more than 1e-12 short.
  double top = 0;
  for (int i = 0; i <= 200000; ++i) top = std::max(top, spline.point(i / 200000.0)[1]);
  EXPECT_GT(top, 88);
  expect_near(vec(outline[0]), {0, 0, 0}, "low corner");
  EXPECT_EQ(outline[1][0], 100);
  EXPECT_NEAR(outline[1][1], top, 1e-9);
  EXPECT_GE(outline[1][1], top - 1e-12);
  EXPECT_EQ(outline[1][2], 10);
}

TEST_F(InquiryApi, OutlineHoldsAnArcsHighestPointBetweenItsEnds) {
  // An arc of radius 5 from (3, 4) to (-4, 3), counter-clockwise: it
  // passes (0, 5), which neither end nor its middle reaches.
  use_model(R"({"features": [{"type": 917}],
      "edges": [{"curve": "arc", "center": [0, 0, 0], "from": [3, 4, 0], "to": [-4, 3, 0]},
                {"curve": "line", "from": [-4, 3, 0], "to": [3, 4, 0]}],
      "surfaces": [{"feature": "F1", "kind": "plane", "origin": [0, 0, 0], "normal": [0, 0, 1],
                    "contours": [["E1", "E2"]]}]})");
  TevOutline outline = {};
  ASSERT_EQ(api::TevSolidOutlineGet(ctx, mdl(), outline), 0);
  // The low y is 3, at the end (-4, 3), because the arc stays above it. The high corner takes x 3
  // from the start and y 5 from the arc's top at (0, 5).
  expect_near(vec(outline[0]), {-4, 3, 0}, "low corner");
  expect_near(vec(outline[1]), {3, 5, 0}, "high corner");
}

TEST_F(InquiryApi, NullPointersBadHandlesAndOtherModelsAreRefused) {
  // The bad handles all point into a zeroed local array that the host never handed out.
  int junk[32] = {};
  TevSurface bad_surface = reinterpret_cast<TevSurface>(junk);
  TevEdge bad_edge = reinterpret_cast<TevEdge>(junk);
  TevContour bad_contour = reinterpret_cast<TevContour>(junk);
  TevMdl other = reinterpret_cast<TevMdl>(junk);
  // Feature id 999 does not exist in the demo part's model.
  TevModelitem foreign{TEV_ITEM_FEATURE, 999, mdl()};
  TevModelitem f1 = item("F1");
  int n = 0;
  double d = 0;
  TevName name;
  TevOutline outline;
  TevGeomitemdata* data = nullptr;
  TevGeomitem it{};
  const struct {
    const char* what;
    std::function<int()> call;
  } cases[] = {
      {"TevSurfaceTypeGet bad surface", [&] { return api::TevSurfaceTypeGet(ctx, bad_surface, &n); }},
      {"TevSurfaceTypeGet null", [&] { return api::TevSurfaceTypeGet(ctx, surface("S1"), nullptr); }},
      {"TevSurfaceDataGet bad surface", [&] { return api::TevSurfaceDataGet(ctx, bad_surface, &data); }},
      {"TevSurfaceDataGet null", [&] { return api::TevSurfaceDataGet(ctx, surface("S1"), nullptr); }},
      {"TevSurfaceIdGet null surface", [&] { return api::TevSurfaceIdGet(ctx, nullptr, &n); }},
      {"TevSolidSurfaceVisit other model",
       [&] { return api::TevSolidSurfaceVisit(ctx, other, surface_action, nullptr, nullptr); }},
      {"TevSolidSurfaceVisit null action",
       [&] { return api::TevSolidSurfaceVisit(ctx, mdl(), nullptr, nullptr, nullptr); }},
      {"TevEdgeIdGet bad edge", [&] { return api::TevEdgeIdGet(ctx, bad_edge, &n); }},
      {"TevEdgeToGeomitem other model", [&] { return api::TevEdgeToGeomitem(ctx, other, edge("E1"), &it); }},
      {"TevEdgeToGeomitem null", [&] { return api::TevEdgeToGeomitem(ctx, mdl(), edge("E1"), nullptr); }},
      {"TevEdgeLengthEval null", [&] { return api::TevEdgeLengthEval(ctx, edge("E1"), nullptr); }},
      {"TevEdgeLengthEval bad edge", [&] { return api::TevEdgeLengthEval(ctx, bad_edge, &d); }},
      {"TevContourTraversalGet bad contour",
       [&] { return api::TevContourTraversalGet(ctx, bad_contour, &n); }},
      {"TevMdlNameGet other model", [&] { return api::TevMdlNameGet(ctx, other, name); }},
      {"TevMdlNameGet null", [&] { return api::TevMdlNameGet(ctx, mdl(), nullptr); }},
      {"TevModelitemNameGet foreign item", [&] { return api::TevModelitemNameGet(ctx, &foreign, name); }},
      {"TevModelitemNameGet null item", [&] { return api::TevModelitemNameGet(ctx, nullptr, name); }},
      {"TevModelitemNameGet null name", [&] { return api::TevModelitemNameGet(ctx, &f1, nullptr); }},
      {"TevSolidOutlineGet other model", [&] { return api::TevSolidOutlineGet(ctx, other, outline); }},
      {"TevSolidOutlineGet null", [&] { return api::TevSolidOutlineGet(ctx, mdl(), nullptr); }},
  };
  // Each of the 20 calls is refused with TEV_TK_BAD_INPUTS.
  for (const auto& c : cases) EXPECT_EQ(c.call(), TEV_TK_BAD_INPUTS) << c.what;
  // Each refusal writes exactly one note, so the note count equals the number of cases.
  EXPECT_EQ(tevtest::count_of(transcript(), "note: "), std::size(cases));
  // A context other than the fixture's ctx is refused with TEV_TK_BAD_CONTEXT.
  EXPECT_EQ(api::TevSurfaceTypeGet(ctx + 1, surface("S1"), &n), TEV_TK_BAD_CONTEXT);
  EXPECT_EQ(api::TevSolidOutlineGet(ctx + 1, mdl(), outline), TEV_TK_BAD_CONTEXT);
}

}  // namespace
