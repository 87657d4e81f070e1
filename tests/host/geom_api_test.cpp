// The geometry host functions against what plug-ins rely on: visits with
// filters, passing over (-7), stopping, application data; type codes;
// conversions; curve records in the host's layout; neighbours; normals;
// tessellation arrays released through TevArrayFree; drawing. Bad input
// gets TEV_TK_BAD_INPUTS and a note, never a crash.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "geom_fixture.h"
#include "model/model_json.h"
#include "tev/tev_status.h"

namespace api = tevhost::api;
using hosttest::GeomHost;

namespace {

// What the visit callbacks saw. The callbacks are plain functions, as a
// plug-in's are.
struct Seen {
  // filtered and acted hold item names in call order; data gets one entry per filter call and per
  // action call, interleaved as they happen.
  std::vector<std::string> filtered, acted;
  std::vector<void*> data;  // app_data of every call
  std::vector<int> statuses;
  // The default answers, 0 from the filter and 0 from the action, let every item reach the action
  // and keep the visit going.
  std::function<int(const std::string&)> filter_answer = [](const std::string&) { return 0; };
  std::function<int(const std::string&)> action_answer = [](const std::string&) { return 0; };
  std::function<std::string(const void*)> name;
};
// The callbacks take no captures, so they reach the current test's Seen through this pointer; it
// is set in SetUp and cleared in TearDown, so a callback may only run while a GeomApi test is
// running.
Seen* seen = nullptr;

// Resolves the handle through the current host's model: item_of finds the model's item for the
// TevModelitem, and item_name gives its name, such as "F2".
std::string item_name(TevModelitem* item) {
  tevhost::Model& m = tevhost::current_host().model();
  return m.item_name(m.item_of(*item));
}
TevStatus item_filter(TevModelitem* item, void* data) {
  seen->filtered.push_back(item_name(item));
  seen->data.push_back(data);
  return seen->filter_answer(item_name(item));
}
// The status the visit passes in is kept so the tests can check it is 0 in every call.
TevStatus item_action(TevModelitem* item, TevStatus status, void* data) {
  seen->acted.push_back(item_name(item));
  seen->data.push_back(data);
  seen->statuses.push_back(status);
  return seen->action_answer(item_name(item));
}
// A handle that contour_index cannot find gives "?", so a wrong contour shows up in the recorded
// names rather than failing here.
std::string contour_name(TevContour c) {
  tevhost::Model& m = tevhost::current_host().model();
  int i = m.contour_index(c);
  return i < 0 ? "?" : m.contours[i].name;
}
TevStatus contour_filter(TevContour c, void* data) {
  seen->filtered.push_back(contour_name(c));
  seen->data.push_back(data);
  return seen->filter_answer(contour_name(c));
}
TevStatus contour_action(TevContour c, TevStatus status, void* data) {
  seen->acted.push_back(contour_name(c));
  seen->data.push_back(data);
  seen->statuses.push_back(status);
  return seen->action_answer(contour_name(c));
}
// As contour_name: "?" for an edge the model does not know.
std::string edge_name(TevEdge e) {
  tevhost::Model& m = tevhost::current_host().model();
  int i = m.edge_index(e);
  return i < 0 ? "?" : m.edges[i].name;
}
TevStatus edge_filter(TevEdge e, void* data) {
  seen->filtered.push_back(edge_name(e));
  seen->data.push_back(data);
  return seen->filter_answer(edge_name(e));
}
TevStatus edge_action(TevEdge e, TevStatus status, void* data) {
  seen->acted.push_back(edge_name(e));
  seen->data.push_back(data);
  seen->statuses.push_back(status);
  return seen->action_answer(edge_name(e));
}

// The base's SetUp runs first, so the host and model exist before seen points at this test's
// record; TearDown clears seen before the base tears the host down.
class GeomApi : public GeomHost {
 protected:
  void SetUp() override {
    GeomHost::SetUp();
    seen = &seen_;
  }
  void TearDown() override {
    seen = nullptr;
    GeomHost::TearDown();
  }
  Seen seen_;
  // Only its address is used: each call's data is compared with &app_word_, and its value is never
  // read.
  int app_word_ = 0;  // its address is the application data
};

using Names = std::vector<std::string>;

// The three answers of a filter and an action's stop, on the features of
// the demo part: F1 plate 917, F2 hole 911, F3 round 913, F4 notch 916.
struct VisitCase {
  // with_filter false passes a null filter, so filtered stays empty; a null filter_answer or
  // action_answer keeps Seen's default of 0; result is what the visit returns; filtered and acted
  // are the names expected, in order.
  const char* what;
  bool with_filter;
  std::function<int(const std::string&)> filter_answer;
  std::function<int(const std::string&)> action_answer;
  int result;
  Names filtered, acted;
};

// Traced: with -7 for all but F2, the filter still sees all four features and only F2 reaches the
// action, returning 0. With -5 at F3, F4 is never filtered, F1 and F2 were acted on, and -5 comes
// back. With 42 from the action at F2, nothing after F2 is filtered or acted on.
TEST_F(GeomApi, FeatureVisitFiltersPassesOverAndStops) {
  const VisitCase cases[] = {
      {"no filter: every feature", false, nullptr, nullptr, 0, {}, {"F1", "F2", "F3", "F4"}},
      {"filter 0 for all",
       true,
       [](auto&) { return 0; },
       nullptr,
       0,
       {"F1", "F2", "F3", "F4"},
       {"F1", "F2", "F3", "F4"}},
      {"-7 passes over all but the hole",
       true,
       [](auto& n) { return n == "F2" ? 0 : TEV_TK_CONTINUE; },
       nullptr,
       0,
       {"F1", "F2", "F3", "F4"},
       {"F2"}},
      {"other filter result stops the visit with it",
       true,
       [](auto& n) { return n == "F3" ? -5 : 0; },
       nullptr,
       -5,
       {"F1", "F2", "F3"},
       {"F1", "F2"}},
      {"action non-zero stops the visit with it",
       true,
       [](auto&) { return 0; },
       [](auto& n) { return n == "F2" ? 42 : 0; },
       42,
       {"F1", "F2"},
       {"F1", "F2"}},
  };
  for (const VisitCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset for each case, so the lists do not build up and the answers go back to the defaults
    // before the case's own are set.
    seen_ = Seen{};
    if (c.filter_answer) seen_.filter_answer = c.filter_answer;
    if (c.action_answer) seen_.action_answer = c.action_answer;
    // Without the filter the visit is given nullptr, which must mean every feature goes to the
    // action.
    int status =
        api::TevSolidFeatVisit(ctx, mdl(), item_action, c.with_filter ? item_filter : nullptr, &app_word_);
    EXPECT_EQ(status, c.result);
    EXPECT_EQ(seen_.filtered, c.filtered);
    EXPECT_EQ(seen_.acted, c.acted);
    for (void* d : seen_.data) EXPECT_EQ(d, &app_word_) << "application data reaches filter and action";
    // The action's status argument is 0 in every case, even where the filter passed items over.
    for (int s : seen_.statuses) EXPECT_EQ(s, 0);
  }
}

// The hole F2 has the edges E22 to E25 in that order and the single surface S10.
TEST_F(GeomApi, HoleFeatureVisitsItsEdgesAndSurfaces) {
  TevFeature hole = item("F2");
  EXPECT_EQ(api::TevFeatureGeomitemVisit(ctx, &hole, TEV_ITEM_EDGE, item_action, nullptr, &app_word_), 0);
  EXPECT_EQ(seen_.acted, (Names{"E22", "E23", "E24", "E25"}));
  for (void* d : seen_.data) EXPECT_EQ(d, &app_word_);

  seen_ = Seen{};
  // Passing over E23 drops it from the actions while the others keep their order.
  seen_.filter_answer = [](const std::string& n) { return n == "E23" ? TEV_TK_CONTINUE : 0; };
  EXPECT_EQ(api::TevFeatureGeomitemVisit(ctx, &hole, TEV_ITEM_EDGE, item_action, item_filter, nullptr), 0);
  EXPECT_EQ(seen_.acted, (Names{"E22", "E24", "E25"}));
  // Null application data reaches the callbacks as null, not replaced by the host.
  for (void* d : seen_.data) EXPECT_EQ(d, nullptr);

  seen_ = Seen{};
  EXPECT_EQ(api::TevFeatureGeomitemVisit(ctx, &hole, TEV_ITEM_SURFACE, item_action, nullptr, nullptr), 0);
  EXPECT_EQ(seen_.acted, Names{"S10"});

  // Items the host does not visit on features, and items that are no feature.
  EXPECT_EQ(api::TevFeatureGeomitemVisit(ctx, &hole, 4, item_action, nullptr, nullptr), TEV_TK_BAD_INPUTS);
  // S1 is a surface, not a feature; the note checked below is the one logged for this refusal.
  TevModelitem not_feature = item("S1");
  EXPECT_EQ(api::TevFeatureGeomitemVisit(ctx, &not_feature, TEV_ITEM_EDGE, item_action, nullptr, nullptr),
            TEV_TK_BAD_INPUTS);
  EXPECT_NE(transcript().find("note: TevFeatureGeomitemVisit: the item is not a feature"), std::string::npos);
}

// The top face S1 has two contours: the outer loop and the loop around the hole.
TEST_F(GeomApi, ContourAndEdgeVisitsOfAFaceWithTwoContours) {
  TevSurface top = surface("S1");
  EXPECT_EQ(api::TevSurfaceContourVisit(ctx, top, contour_action, contour_filter, &app_word_), 0);
  EXPECT_EQ(seen_.acted, (Names{"S1/C1", "S1/C2"}));
  for (void* d : seen_.data) EXPECT_EQ(d, &app_word_);

  const tevhost::Model& m = model();
  // The handles are taken straight from the model: surfaces[0] is S1, the same face as top, with
  // contours[0] the outer loop and contours[1] the hole loop.
  TevContour outer = m.contour_handle(m.surfaces[0].contours[0]);
  TevContour hole_loop = m.contour_handle(m.surfaces[0].contours[1]);
  seen_ = Seen{};
  seen_.filter_answer = [](const std::string& n) { return n == "E6" ? TEV_TK_CONTINUE : 0; };
  EXPECT_EQ(api::TevContourEdgeVisit(ctx, top, outer, edge_action, edge_filter, &app_word_), 0);
  // The filter sees all seven edges of the outer loop, E6 included; only the action skips E6.
  EXPECT_EQ(seen_.filtered, (Names{"E1", "E2", "E3", "E4", "E5", "E6", "E7"}));
  EXPECT_EQ(seen_.acted, (Names{"E1", "E2", "E3", "E4", "E5", "E7"}));
  for (void* d : seen_.data) EXPECT_EQ(d, &app_word_);

  seen_ = Seen{};
  // An action answering 7 stops on the hole loop's first edge, E22, and the visit returns 7.
  seen_.action_answer = [](const std::string&) { return 7; };
  EXPECT_EQ(api::TevContourEdgeVisit(ctx, top, hole_loop, edge_action, nullptr, nullptr), 7);
  EXPECT_EQ(seen_.acted, Names{"E22"});

  // A contour of another surface, and handles that are not the model's.
  EXPECT_EQ(api::TevContourEdgeVisit(ctx, surface("S2"), outer, edge_action, nullptr, nullptr),
            TEV_TK_BAD_INPUTS);
  // Zeroed memory whose address is none of the model's handles.
  int junk[4] = {};
  EXPECT_EQ(
      api::TevContourEdgeVisit(ctx, top, reinterpret_cast<TevContour>(junk), edge_action, nullptr, nullptr),
      TEV_TK_BAD_INPUTS);
  EXPECT_EQ(
      api::TevSurfaceContourVisit(ctx, reinterpret_cast<TevSurface>(junk), contour_action, nullptr, nullptr),
      TEV_TK_BAD_INPUTS);
  // A handle inside the list of surfaces but not at the start of one.
  TevSurface inside = reinterpret_cast<TevSurface>(reinterpret_cast<char*>(top) + 4);
  // Four bytes past a real surface handle is refused: the host checks that a handle starts an
  // entry, not only that it lies in the list.
  EXPECT_EQ(api::TevSurfaceContourVisit(ctx, inside, contour_action, nullptr, nullptr), TEV_TK_BAD_INPUTS);
  // acted still holds only E22 from the earlier case, so none of the refused calls ran an action.
  EXPECT_EQ(seen_.acted, Names{"E22"}) << "nothing visited on bad input";
}

// The feature codes are those listed above VisitCase; each edge maps to its curve kind, with E6
// the spline.
TEST_F(GeomApi, TypeCodes) {
  const struct {
    const char* feature;
    int type;
  } features[] = {{"F1", 917}, {"F2", 911}, {"F3", 913}, {"F4", 916}};
  for (const auto& c : features) {
    TevFeature f = item(c.feature);
    int type = 0;
    EXPECT_EQ(api::TevFeatureTypeGet(ctx, &f, &type), 0);
    EXPECT_EQ(type, c.type) << c.feature;
  }
  const struct {
    const char* edge;
    int type;
  } edges[] = {{"E1", TEV_CURVE_LINE},
               {"E2", TEV_CURVE_ARC},
               {"E4", TEV_CURVE_ARC},
               {"E6", TEV_CURVE_SPLINE},
               {"E22", TEV_CURVE_ARC}};
  for (const auto& c : edges) {
    int type = 0;
    EXPECT_EQ(api::TevEdgeTypeGet(ctx, edge(c.edge), &type), 0);
    EXPECT_EQ(type, c.type) << c.edge;
  }
}

TEST_F(GeomApi, ConversionsBetweenItems) {
  TevGeomitem e22 = item("E22");
  TevEdge edge_handle = nullptr;
  ASSERT_EQ(api::TevGeomitemToEdge(ctx, &e22, &edge_handle), 0);
  EXPECT_EQ(name_of(edge_handle), "E22");

  TevGeomitem s10 = item("S10");
  TevSurface surface_handle = nullptr;
  ASSERT_EQ(api::TevGeomitemToSurface(ctx, &s10, &surface_handle), 0);
  EXPECT_EQ(name_of(surface_handle), "S10");

  // Converting back fills type, id and owner; id must equal the one the item S10 had, and the
  // owner is the model.
  TevGeomitem back{};
  ASSERT_EQ(api::TevSurfaceToGeomitem(ctx, mdl(), surface_handle, &back), 0);
  EXPECT_EQ(back.type, TEV_ITEM_SURFACE);
  EXPECT_EQ(back.id, s10.id);
  EXPECT_EQ(back.owner, mdl());

  // Each item's owning feature: surfaces and edges report their feature, and a feature reports
  // itself (F3 gives F3). E2 belongs to F3, the round, not to the plate F1.
  const struct {
    const char* item;
    const char* feature;
  } owners[] = {{"S10", "F2"}, {"S1", "F1"}, {"E22", "F2"}, {"E1", "F1"},
                {"E2", "F3"},  {"S6", "F4"}, {"F3", "F3"}};
  for (const auto& c : owners) {
    TevGeomitem i = item(c.item);
    TevFeature f{};
    EXPECT_EQ(api::TevGeomitemFeatureGet(ctx, &i, &f), 0) << c.item;
    EXPECT_EQ(f.type, TEV_ITEM_FEATURE);
    EXPECT_EQ(f.id, item(c.feature).id) << c.item << " belongs to " << c.feature;
  }

  // The wrong kind of item, another owner, an identifier out of range.
  TevEdge e = nullptr;
  TevSurface s = nullptr;
  // s10 is a surface and e22 an edge, so each conversion to the other kind is refused.
  EXPECT_EQ(api::TevGeomitemToEdge(ctx, &s10, &e), TEV_TK_BAD_INPUTS);
  EXPECT_EQ(api::TevGeomitemToSurface(ctx, &e22, &s), TEV_TK_BAD_INPUTS);
  TevGeomitem foreign = e22;
  // An item whose owner is not the model is refused, as is one whose id lies beyond the model's
  // items.
  foreign.owner = nullptr;
  EXPECT_EQ(api::TevGeomitemToEdge(ctx, &foreign, &e), TEV_TK_BAD_INPUTS);
  TevGeomitem beyond = e22;
  beyond.id = 10000;
  EXPECT_EQ(api::TevGeomitemToEdge(ctx, &beyond, &e), TEV_TK_BAD_INPUTS);
  // e stays null through all the refused conversions: the output is not written on failure.
  EXPECT_EQ(e, nullptr);
  // The address of a local item passed as the model is not the model's handle.
  EXPECT_EQ(api::TevSurfaceToGeomitem(ctx, reinterpret_cast<TevMdl>(&back), surface_handle, &back),
            TEV_TK_BAD_INPUTS);
}

// Reads the double at a byte offset with memcpy, so the read needs no alignment and no cast of the
// record; at(curve, 8) reads bytes 8 to 15.
double at(const void* record, int offset) {
  double d;
  std::memcpy(&d, static_cast<const char*>(record) + offset, sizeof d);
  return d;
}

TEST_F(GeomApi, LineRecordInTheHostsLayout) {
  TevGeomitemdata* data = nullptr;
  ASSERT_EQ(api::TevEdgeDataGet(ctx, edge("E1"), &data), 0);
  ASSERT_NE(data, nullptr);
  // The curve's address is the record's second word.
  void* curve = nullptr;
  // Copied out at byte 4, so no alignment of the record is assumed; the first word is 4 bytes
  // wide.
  std::memcpy(&curve, reinterpret_cast<char*>(data) + 4, sizeof curve);
  ASSERT_NE(curve, nullptr);
  int type = 0;
  // The curve starts with its int type code.
  std::memcpy(&type, curve, sizeof type);
  EXPECT_EQ(type, TEV_CURVE_LINE);
  const double expected[] = {0, 0, 10, 80, 0, 10};  // start at byte 8, end at byte 32
  // i runs 0 to 5, reading bytes 8 to 48: start (0, 0, 10) at 8, 16, 24 and end (80, 0, 10) at 32,
  // 40, 48.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(at(curve, 8 + 8 * i), expected[i]) << "byte " << 8 + 8 * i;
}

// The arc record's layout: vector1 at byte 8, vector2 at 32, the centre at 56, the start angle at
// 80, the end angle at 88 and the radius at 96.
TEST_F(GeomApi, ArcRecordsTurningBothWays) {
  struct ArcCase {
    const char* edge;
    double v1[3], v2[3], centre[3];
    double start, end, radius;
    double from[2], to[2];
  };
  const double pi = 3.14159265358979323846;
  // Traced for E4: at 0.5 pi, cos is 0 and sin is 1, so (100, 50) plus 10 times (0, -1) gives
  // (100, 40); at 1.5 pi, sin is -1, giving (100, 60). For E2 at 1.5 pi: (80, 20) plus 20 times
  // (0, -1) gives (80, 0).
  const ArcCase cases[] = {
      // The hole's rim, counter-clockwise: "Dia" 10.
      {"E22", {1, 0, 0}, {0, 1, 0}, {30, 40, 10}, 0, pi, 5, {35, 40}, {25, 40}},
      // The rounded corner, counter-clockwise from +Z.
      {"E2", {1, 0, 0}, {0, 1, 0}, {80, 20, 10}, 1.5 * pi, 2 * pi, 20, {80, 0}, {100, 20}},
      // The notch, clockwise from +Z: V1 x V2 points down.
      {"E4", {1, 0, 0}, {0, -1, 0}, {100, 50, 10}, 0.5 * pi, 1.5 * pi, 10, {100, 40}, {100, 60}},
  };
  for (const ArcCase& c : cases) {
    SCOPED_TRACE(c.edge);
    TevGeomitem it = item(c.edge);
    TevGeomitemdata* data = nullptr;
    ASSERT_EQ(api::TevGeomitemdataGet(ctx, &it, &data), 0);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->curve, nullptr);
    const void* curve = data->curve;
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(at(curve, 8 + 8 * j), c.v1[j], 1e-12);
      EXPECT_NEAR(at(curve, 32 + 8 * j), c.v2[j], 1e-12);
      EXPECT_NEAR(at(curve, 56 + 8 * j), c.centre[j], 1e-12);
    }
    EXPECT_NEAR(at(curve, 80), c.start, 1e-12);
    EXPECT_NEAR(at(curve, 88), c.end, 1e-12);
    // The radius is compared exactly, since it is stored as given rather than computed.
    EXPECT_EQ(at(curve, 96), c.radius);
    // The ends, as a plug-in works them out from the record.
    const TevArcdata& a = data->curve->arc;
    for (int k = 0; k < 2; ++k) {
      double angle = k == 0 ? a.start_angle : a.end_angle;
      const double* want = k == 0 ? c.from : c.to;
      // Only x and y are checked; both vectors have z 0, so z stays at the centre's height.
      for (int j = 0; j < 2; ++j)
        EXPECT_NEAR(
            (std::cos(angle) * a.vector1[j] + std::sin(angle) * a.vector2[j]) * a.radius + a.origin[j],
            want[j], 1e-9);
    }
    // Through the edge: the same record, which stays where it is.
    TevEdge e = nullptr;
    // The return is not checked here; the edge's own record must be the very pointer the item
    // gave, so the host keeps one record per edge.
    api::TevGeomitemToEdge(ctx, &it, &e);
    TevGeomitemdata* again = nullptr;
    ASSERT_EQ(api::TevEdgeDataGet(ctx, e, &again), 0);
    EXPECT_EQ(again, data);
  }
}

// The plug-in writes into the record it was given; the next call fills it again, so the curve
// pointer comes back and the radius is 5 again, half the hole's Dia of 10.
TEST_F(GeomApi, RecordSpoiltByThePluginIsRewritten) {
  TevGeomitemdata* data = nullptr;
  ASSERT_EQ(api::TevEdgeDataGet(ctx, edge("E22"), &data), 0);
  data->curve->arc.radius = -1;
  data->curve = nullptr;
  TevGeomitemdata* again = nullptr;
  ASSERT_EQ(api::TevEdgeDataGet(ctx, edge("E22"), &again), 0);
  ASSERT_NE(again->curve, nullptr);
  EXPECT_EQ(again->curve->arc.radius, 5);
}

TEST_F(GeomApi, SurfacesHaveNoCurveRecord) {
  TevGeomitem s1 = item("S1");
  // data starts non-null so the test can see the host clear it when it answers
  // TEV_TK_INVALID_TYPE.
  TevGeomitemdata* data = reinterpret_cast<TevGeomitemdata*>(&s1);
  EXPECT_EQ(api::TevGeomitemdataGet(ctx, &s1, &data), TEV_TK_INVALID_TYPE);
  EXPECT_EQ(data, nullptr);
}

TEST_F(GeomApi, NeighboursAreTheTwoSurfacesBesideTheEdge) {
  const struct {
    const char* edge;
    const char* surface1;
    const char* surface2;
    const char* next1;
    const char* next2;
  } cases[] = {
      {"E22", "S1", "S10", "E23", "E23"},  // rim: top face and hole wall
      {"E24", "S2", "S10", "E25", "E25"},
      {"E1", "S1", "S3", "E2", "E16"},
      {"E16", "S3", "S4", "E8", "E2"},
  };
  // The two edge outputs are compared with next1 and next2 and the two surface outputs with
  // surface1 and surface2; for the rim E22 both edge outputs are E23.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edge);
    TevEdge e1 = nullptr, e2 = nullptr;
    TevSurface s1 = nullptr, s2 = nullptr;
    ASSERT_EQ(api::TevEdgeNeighborsGet(ctx, edge(c.edge), &e1, &e2, &s1, &s2), 0);
    EXPECT_EQ(name_of(s1), c.surface1);
    EXPECT_EQ(name_of(s2), c.surface2);
    EXPECT_EQ(name_of(e1), c.next1);
    EXPECT_EQ(name_of(e2), c.next2);
  }
  // Only the surfaces asked for.
  TevSurface s1 = nullptr, s2 = nullptr;
  // Null edge outputs are allowed; only the surfaces asked for are written.
  EXPECT_EQ(api::TevEdgeNeighborsGet(ctx, edge("E2"), nullptr, nullptr, &s1, &s2), 0);
  EXPECT_EQ(name_of(s1), "S1");
  EXPECT_EQ(name_of(s2), "S4");
}

TEST_F(GeomApi, NormalInTheSixthArgument) {
  const struct {
    const char* surface;
    double uv[2];
    double normal[3];
  } cases[] = {
      {"S1", {50, 40}, {0, 0, 1}}, {"S2", {1, 2}, {0, 0, -1}},
      {"S3", {1, 2}, {0, -1, 0}},  {"S10", {0, 5}, {-1, 0, 0}},  // the hole's wall faces its axis
      {"S4", {0, 5}, {1, 0, 0}},                                 // the round faces outwards
      {"S8", {0, 0.5}, {0, 1, 0}},  // the wavy back, where the spline runs along -X
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.surface);
    double uv[2] = {c.uv[0], c.uv[1]};
    // Filled with 9 so a normal the host did not write fails the check.
    double normal[3] = {9, 9, 9};
    ASSERT_EQ(api::TevSurfaceXyzdataEval(ctx, surface(c.surface), uv, nullptr, nullptr, nullptr, normal), 0);
    // S8 is checked loosely, y above 0.9 and z 0, since the spline's shape decides the rest.
    if (std::string(c.surface) == "S8") {
      EXPECT_GT(normal[1], 0.9);
      EXPECT_NEAR(normal[2], 0, 1e-12);
    } else {
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(normal[j], c.normal[j], 1e-12);
    }
  }
  // Every output when asked for: a point on the plane and its derivatives.
  double uv[2] = {3, 4}, xyz[3], d1[2][3], d2[3][3], normal[3];
  // On the plane S1, uv (3, 4) gives the point (3, 4, 10): u runs along x and v along y at height
  // 10. d1 holds the u and v derivatives, and d2 is zero for a plane.
  ASSERT_EQ(api::TevSurfaceXyzdataEval(ctx, surface("S1"), uv, xyz, d1, d2, normal), 0);
  EXPECT_EQ(xyz[0], 3);
  EXPECT_EQ(xyz[1], 4);
  EXPECT_EQ(xyz[2], 10);
  EXPECT_EQ(d1[0][0], 1);
  EXPECT_EQ(d1[1][1], 1);
  EXPECT_EQ(d2[0][0], 0);
}

TEST_F(GeomApi, TessellationArraysAreReleasedThroughArrayFree) {
  TevPoint3d* points = nullptr;
  TevSurface sides[2] = {nullptr, nullptr};
  // Non-null on entry so the test sees the host write null into an output it does not fill.
  void* uv1 = &points;  // stale: cleared by the host
  int count = 0;
  ASSERT_EQ(api::TevEdgeTessellationGet(ctx, edge("E22"), &points, sides, &uv1, nullptr, &count), 0);
  ASSERT_NE(points, nullptr);
  // 180 degrees in 15 degree steps is 12 steps, plus the start point, giving 13; points[6] is at
  // 90 degrees, (30, 45, 10).
  EXPECT_EQ(count, 13);  // half a circle, every 15 degrees
  EXPECT_EQ(uv1, nullptr);
  EXPECT_EQ(points[0][0], 35);
  EXPECT_EQ(points[0][1], 40);
  EXPECT_EQ(points[0][2], 10);
  EXPECT_NEAR(points[count - 1][0], 25, 1e-12);
  EXPECT_NEAR(points[6][1], 45, 1e-12);
  EXPECT_EQ(name_of(sides[0]), "S1");
  EXPECT_EQ(name_of(sides[1]), "S10");
  // arrays_live counts the arrays given out and not yet released.
  EXPECT_EQ(host().display().arrays_live(), 1);

  // A copy of the address, so the same array can be handed back after TevArrayFree has set points
  // to null.
  TevPoint3d* kept = points;
  EXPECT_EQ(api::TevArrayFree(ctx, &points), 0);
  EXPECT_EQ(points, nullptr);
  EXPECT_EQ(host().display().arrays_live(), 0);

  // Twice, or something the host never gave out: a note, nothing released.
  EXPECT_EQ(api::TevArrayFree(ctx, &kept), TEV_TK_BAD_INPUTS);
  EXPECT_NE(transcript().find("note: TevArrayFree: array 1, the tessellation of E22 was released before"),
            std::string::npos)
      << transcript();
  TevPoint3d mine[2] = {};
  TevPoint3d* foreign = mine;
  EXPECT_EQ(api::TevArrayFree(ctx, &foreign), TEV_TK_BAD_INPUTS);
  // A refused release leaves the caller's pointer as it was.
  EXPECT_EQ(foreign, mine);
  EXPECT_NE(transcript().find("not the start of an array the host gave out"), std::string::npos);
  // A null address for the pointer and a pointer holding null are both refused.
  EXPECT_EQ(api::TevArrayFree(ctx, nullptr), TEV_TK_BAD_INPUTS);
  TevPoint3d* none = nullptr;
  EXPECT_EQ(api::TevArrayFree(ctx, &none), TEV_TK_BAD_INPUTS);

  // report_arrays returns how many arrays were never released and writes the summary line checked
  // below.
  EXPECT_EQ(host().display().report_arrays(), 0);
  EXPECT_NE(transcript().find("host: 1 array given to the plug-in, all released through TevArrayFree"),
            std::string::npos);
}

// Three arrays are given out and only b, the second, released, so two remain. E2 is a quarter arc:
// 90 degrees in 15 degree steps is 6 steps plus the start, 7 points. The leak notes come in the
// order the arrays were given out.
TEST_F(GeomApi, ArraysNeverReleasedAreReportedAtTheEnd) {
  TevPoint3d* a = nullptr;
  TevPoint3d* b = nullptr;
  TevPoint3d* c = nullptr;
  int count = 0;
  ASSERT_EQ(api::TevEdgeTessellationGet(ctx, edge("E1"), &a, nullptr, nullptr, nullptr, &count), 0);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(api::TevEdgeTessellationGet(ctx, edge("E6"), &b, nullptr, nullptr, nullptr, &count), 0);
  EXPECT_EQ(count, 19);  // the spline through 4 points
  ASSERT_EQ(api::TevEdgeTessellationGet(ctx, edge("E2"), &c, nullptr, nullptr, nullptr, &count), 0);
  ASSERT_EQ(api::TevArrayFree(ctx, &b), 0);
  EXPECT_EQ(host().display().report_arrays(), 2);
  std::string t = transcript();
  EXPECT_NE(t.find("host: 3 arrays given to the plug-in, 2 never released through TevArrayFree"),
            std::string::npos);
  size_t first = t.find("note: leak: array 1, the tessellation of E1 (2 points)");
  size_t third = t.find("note: leak: array 3, the tessellation of E2 (7 points)");
  EXPECT_NE(first, std::string::npos) << t;
  EXPECT_NE(third, std::string::npos) << t;
  EXPECT_LT(first, third);
}

TEST_F(GeomApi, ColourAndPolyline) {
  int previous = -1;
  // The previous colour, 1 (dark grey in the transcript), is returned so it can be set back
  // afterwards.
  ASSERT_EQ(api::TevGraphicsColorSet(ctx, 9, &previous), 0);
  EXPECT_EQ(previous, 1);
  // The point (1, 2, 3) moved by twice the normal (0, 0, 1).
  TevPoint3d points[2] = {{1, 2, 5}, {4, 5, 6.5}};
  api::TevGraphicsPolylineDraw(ctx, points, 2);
  ASSERT_EQ(api::TevGraphicsColorSet(ctx, previous, nullptr), 0);
  EXPECT_EQ(host().display().colour(), 1);
  ASSERT_EQ(host().display().polylines().size(), 1u);
  // A polyline keeps the colour current when it was drawn, 9, even though colour 1 is current
  // again.
  EXPECT_EQ(host().display().polylines()[0].colour, 9);
  EXPECT_NE(
      transcript().find("draw: polyline 1 in colour 9 (drawing), 2 points from (1, 2, 5) to (4, 5, 6.5)"),
      std::string::npos)
      << transcript();

  // Zero points still draw polyline 2, in the restored colour 1; a null address with 3 points, and
  // a count of -1, draw nothing, so only two polylines are held.
  api::TevGraphicsPolylineDraw(ctx, points, 0);
  EXPECT_NE(transcript().find("draw: polyline 2 in colour 1 (dark grey), no points"), std::string::npos);
  api::TevGraphicsPolylineDraw(ctx, nullptr, 3);
  api::TevGraphicsPolylineDraw(ctx, points, -1);
  EXPECT_EQ(host().display().polylines().size(), 2u);
  EXPECT_NE(transcript().find("note: TevGraphicsPolylineDraw: 3 points at a null address; nothing drawn"),
            std::string::npos);

  // 16 and -1 lie outside the colours the host accepts; both are refused and the current colour
  // stays 1.
  EXPECT_EQ(api::TevGraphicsColorSet(ctx, 16, &previous), TEV_TK_BAD_INPUTS);
  EXPECT_EQ(api::TevGraphicsColorSet(ctx, -1, &previous), TEV_TK_BAD_INPUTS);
  EXPECT_EQ(host().display().colour(), 1);
}

// Every function with a null where it needs an address, or a handle that
// is not the model's: TEV_TK_BAD_INPUTS, nothing touched.
TEST_F(GeomApi, NullPointersAndBadHandlesAreRefused) {
  TevFeature f = item("F2");
  TevGeomitem e = item("E1");
  TevEdge good_edge = edge("E1");
  TevSurface good_surface = surface("S1");
  // Zeroed memory used as edge and surface handles that are none of the model's.
  int junk[32] = {};
  TevEdge bad_edge = reinterpret_cast<TevEdge>(junk);
  TevSurface bad_surface = reinterpret_cast<TevSurface>(junk);
  int type = 0;
  TevEdge out_edge = nullptr;
  TevSurface out_surface = nullptr;
  TevGeomitemdata* data = nullptr;
  TevPoint3d* points = nullptr;
  int count = 0;
  double uv[2] = {0, 0};
  // Each call is a lambda that captures the locals by reference and runs in the loop below, one
  // after another.
  const struct {
    const char* what;
    std::function<int()> call;
  } cases[] = {
      {"TevMdlCurrentGet null", [&] { return api::TevMdlCurrentGet(ctx, nullptr); }},
      {"TevSolidFeatVisit null model",
       [&] { return api::TevSolidFeatVisit(ctx, nullptr, item_action, nullptr, nullptr); }},
      {"TevSolidFeatVisit null action",
       [&] { return api::TevSolidFeatVisit(ctx, mdl(), nullptr, nullptr, nullptr); }},
      {"TevFeatureGeomitemVisit null feature",
       [&] { return api::TevFeatureGeomitemVisit(ctx, nullptr, 6, item_action, nullptr, nullptr); }},
      {"TevSurfaceContourVisit null surface",
       [&] { return api::TevSurfaceContourVisit(ctx, nullptr, contour_action, nullptr, nullptr); }},
      {"TevContourEdgeVisit null contour",
       [&] { return api::TevContourEdgeVisit(ctx, good_surface, nullptr, edge_action, nullptr, nullptr); }},
      {"TevFeatureTypeGet null feature", [&] { return api::TevFeatureTypeGet(ctx, nullptr, &type); }},
      {"TevFeatureTypeGet null type", [&] { return api::TevFeatureTypeGet(ctx, &f, nullptr); }},
      {"TevFeatureTypeGet of an edge", [&] { return api::TevFeatureTypeGet(ctx, &e, &type); }},
      {"TevEdgeTypeGet bad edge", [&] { return api::TevEdgeTypeGet(ctx, bad_edge, &type); }},
      {"TevEdgeTypeGet null type", [&] { return api::TevEdgeTypeGet(ctx, good_edge, nullptr); }},
      {"TevGeomitemToEdge null item", [&] { return api::TevGeomitemToEdge(ctx, nullptr, &out_edge); }},
      {"TevGeomitemToEdge null edge", [&] { return api::TevGeomitemToEdge(ctx, &e, nullptr); }},
      {"TevGeomitemToSurface null", [&] { return api::TevGeomitemToSurface(ctx, nullptr, &out_surface); }},
      {"TevSurfaceToGeomitem bad surface",
       [&] { return api::TevSurfaceToGeomitem(ctx, mdl(), bad_surface, &e); }},
      {"TevSurfaceToGeomitem null item",
       [&] { return api::TevSurfaceToGeomitem(ctx, mdl(), good_surface, nullptr); }},
      {"TevGeomitemFeatureGet null", [&] { return api::TevGeomitemFeatureGet(ctx, &e, nullptr); }},
      {"TevGeomitemdataGet null", [&] { return api::TevGeomitemdataGet(ctx, &e, nullptr); }},
      {"TevEdgeDataGet bad edge", [&] { return api::TevEdgeDataGet(ctx, bad_edge, &data); }},
      {"TevEdgeDataGet null", [&] { return api::TevEdgeDataGet(ctx, good_edge, nullptr); }},
      {"TevEdgeNeighborsGet bad edge",
       [&] { return api::TevEdgeNeighborsGet(ctx, bad_edge, nullptr, nullptr, &out_surface, &out_surface); }},
      {"TevSurfaceXyzdataEval null uv",
       [&] { return api::TevSurfaceXyzdataEval(ctx, good_surface, nullptr, nullptr, nullptr, nullptr, uv); }},
      {"TevSurfaceXyzdataEval bad surface",
       [&] { return api::TevSurfaceXyzdataEval(ctx, bad_surface, uv, nullptr, nullptr, nullptr, nullptr); }},
      {"TevEdgeTessellationGet null points",
       [&] {
         return api::TevEdgeTessellationGet(ctx, good_edge, nullptr, nullptr, nullptr, nullptr, &count);
       }},
      {"TevEdgeTessellationGet null count",
       [&] {
         return api::TevEdgeTessellationGet(ctx, good_edge, &points, nullptr, nullptr, nullptr, nullptr);
       }},
      {"TevEdgeTessellationGet bad edge",
       [&] {
         return api::TevEdgeTessellationGet(ctx, bad_edge, &points, nullptr, nullptr, nullptr, &count);
       }},
  };
  // After every refusal, points is still null, no array was given out, and no action ran.
  for (const auto& c : cases) EXPECT_EQ(c.call(), TEV_TK_BAD_INPUTS) << c.what;
  EXPECT_EQ(points, nullptr);
  EXPECT_EQ(host().display().arrays_given(), 0);
  EXPECT_TRUE(seen_.acted.empty());
}

TEST_F(GeomApi, WrongContextWordIsRefused) {
  TevMdl m = nullptr;
  // Any word other than ctx is refused, and the model output is left null.
  EXPECT_EQ(api::TevMdlCurrentGet(ctx + 1, &m), TEV_TK_BAD_CONTEXT);
  EXPECT_EQ(m, nullptr);
  ASSERT_EQ(api::TevMdlCurrentGet(ctx, &m), 0);
  EXPECT_EQ(m, mdl());
}

TEST_F(GeomApi, EmptyTessellationStillGivesAnArrayToRelease) {
  tevhost::Model m;
  std::string error;
  // A one-feature model with two edges: E1 has an empty tessellation given explicitly, and E2
  // none.
  ASSERT_TRUE(tevhost::load_model_text(R"({"features": [{"type": 1}],
      "edges": [{"curve": "line", "from": [0, 0, 0], "to": [1, 0, 0], "tessellation": []},
                {"curve": "line", "from": [1, 0, 0], "to": [0, 0, 0]}],
      "surfaces": [{"feature": "F1", "kind": "plane", "origin": [0, 0, 0], "normal": [0, 0, 1],
                    "contours": [["E1", "E2"]]}]})",
                                       "inline", &m, &error))
      << error;
  // Replaces the fixture's model, so the edge lookups that follow are made in this one.
  host().set_model(std::move(m));
  TevPoint3d* points = nullptr;
  // Preset to -1 so the test sees the host write 0.
  int count = -1;
  ASSERT_EQ(api::TevEdgeTessellationGet(ctx, edge("E1"), &points, nullptr, nullptr, nullptr, &count), 0);
  EXPECT_EQ(count, 0);
  // Even with no points an array is given out, and it can be drawn with count 0 and then released,
  // leaving none live.
  ASSERT_NE(points, nullptr);
  api::TevGraphicsPolylineDraw(ctx, points, count);
  EXPECT_EQ(api::TevArrayFree(ctx, &points), 0);
  EXPECT_EQ(host().display().arrays_live(), 0);
}

TEST_F(GeomApi, TheTraceOfALongPolylineListsItsFirstPoints) {
  host().out().set_trace(true);
  // 100 points along x, (i, 0, 0), so each listed point shows its index.
  std::vector<TevPoint3d> points(100);
  for (size_t i = 0; i < points.size(); ++i)
    points[i][0] = static_cast<double>(i), points[i][1] = points[i][2] = 0;
  api::TevGraphicsPolylineDraw(ctx, points.data(), static_cast<int>(points.size()));
  std::string t = transcript();
  EXPECT_NE(t.find("points=(0, 0, 0) (1, 0, 0) "), std::string::npos) << t;
  // The trace lists only the first 32 points, 0 to 31, then "..." and the count; the point with
  // index 32 never appears, while the draw line still names the first and the last point.
  EXPECT_NE(t.find(" (31, 0, 0) ... (the first 32 of 100)\n"), std::string::npos) << t;
  EXPECT_EQ(t.find("(32, 0, 0)"), std::string::npos) << t;
  EXPECT_NE(t.find("draw: polyline 1 in colour 1 (dark grey), 100 points from (0, 0, 0) to (99, 0, 0)"),
            std::string::npos)
      << t;
}

TEST_F(GeomApi, TraceShowsItemsByName) {
  host().out().set_trace(true);
  TevGeomitem e22 = item("E22");
  TevEdge e = nullptr;
  api::TevGeomitemToEdge(ctx, &e22, &e);
  TevEdge e1 = nullptr, e2 = nullptr;
  TevSurface s1 = nullptr, s2 = nullptr;
  api::TevEdgeNeighborsGet(ctx, e, &e1, &e2, &s1, &s2);
  std::string t = transcript();
  // The trace names items and handles by their model names, the item with its fields and the
  // output edge as E22, instead of showing addresses.
  EXPECT_NE(t.find("trace: TevGeomitemToEdge(&{6, 36, model} E22, &edge) -> 0  edge=E22"), std::string::npos)
      << t;
  EXPECT_NE(
      t.find("trace: TevEdgeNeighborsGet(E22, &edge1, &edge2, &surface1, &surface2) -> 0  edges=E23, E23 "
             "surfaces=S1, S10"),
      std::string::npos)
      << t;
}

}  // namespace
