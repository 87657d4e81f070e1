// Picks and selections: what a pick offers, highlighting through
// selections of the plug-in's own (they outlive the selection), freeing,
// and selections that are no longer there.
#include <string>
#include <vector>

#include "api/select.h"
#include "geom_fixture.h"
#include "tev/tev_status.h"

namespace api = tevhost::api;
using hosttest::GeomHost;

namespace {

using SelectApi = GeomHost;

// The fixture's model has 25 edges, 4 features and 10 surfaces. A filter with two kinds lists the
// features first, then the surfaces: 4 + 10 = 14 candidates from F1 to S10.
TEST_F(SelectApi, PickOffersTheItemsOfTheFilter) {
  const struct {
    const char* filter;
    size_t count;
    const char* first;
    const char* last;
  } cases[] = {
      {"edge", 25, "E1", "E25"},
      {"feature", 4, "F1", "F4"},
      {"surface", 10, "S1", "S10"},
      {"feature, surface", 14, "F1", "S10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    std::vector<tevhost::Model::ItemRef> items;
    std::vector<tevhost::PickCandidate> candidates;
    std::string bad;
    ASSERT_TRUE(tevhost::pick_candidates(model(), c.filter, &items, &candidates, &bad));
    ASSERT_EQ(candidates.size(), c.count);
    EXPECT_EQ(items.size(), c.count);
    EXPECT_EQ(candidates.front().name, c.first);
    EXPECT_EQ(candidates.back().name, c.last);
  }
  std::vector<tevhost::Model::ItemRef> items;
  std::vector<tevhost::PickCandidate> candidates;
  std::string bad;
  ASSERT_TRUE(tevhost::pick_candidates(model(), "edge", &items, &candidates, &bad));
  // Candidates are listed from E1 up, so index 21 is E22 and index 5 is E6. Below, index 1 is F2
  // and index 0 is S1.
  EXPECT_EQ(candidates[21].description, "arc r=5, hole rim top, between S1 (top face) and S10 (hole wall)");
  EXPECT_EQ(candidates[5].description,
            "spline through 4 points, top back, between S1 (top face) and S8 (back side)");
  candidates.clear();
  ASSERT_TRUE(tevhost::pick_candidates(model(), "feature", &items, &candidates, &bad));
  EXPECT_EQ(candidates[1].description, "hole (type 911), hole, 1 surface");
  candidates.clear();
  ASSERT_TRUE(tevhost::pick_candidates(model(), "surface", &items, &candidates, &bad));
  EXPECT_EQ(candidates[0].description, "plane, top face, of F1 (plate), 2 contours");
  // A filter with a kind the host does not pick fails, and the unknown word is put in bad.
  EXPECT_FALSE(tevhost::pick_candidates(model(), "edge,vertex", &items, &candidates, &bad));
  EXPECT_EQ(bad, "vertex");
}

TEST_F(SelectApi, PickThatIsNotMadeGivesNothing) {
  // No session in this test: nobody picks.
  TevSelection* selections = reinterpret_cast<TevSelection*>(&selections);
  int count = 5;
  int status = api::TevSelect(ctx, "edge", 1, nullptr, nullptr, nullptr, nullptr, &selections, &count);
  EXPECT_NE(status, 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(selections, nullptr);
  EXPECT_NE(transcript().find("pick: cancelled (edge)"), std::string::npos) << transcript();
}

// Each of these is refused: a kind the host does not pick, a null filter, a null place for the
// selections, and a null place for the count.
TEST_F(SelectApi, BadPickRequestsAreRefused) {
  TevSelection* selections = nullptr;
  int count = 0;
  EXPECT_EQ(api::TevSelect(ctx, "vertex", 1, nullptr, nullptr, nullptr, nullptr, &selections, &count),
            TEV_TK_BAD_INPUTS);
  EXPECT_NE(transcript().find(
                "note: TevSelect: the host picks \"edge\", \"feature\" and \"surface\", not \"vertex\""),
            std::string::npos)
      << transcript();
  EXPECT_EQ(api::TevSelect(ctx, nullptr, 1, nullptr, nullptr, nullptr, nullptr, &selections, &count),
            TEV_TK_BAD_INPUTS);
  EXPECT_EQ(api::TevSelect(ctx, "edge", 1, nullptr, nullptr, nullptr, nullptr, nullptr, &count),
            TEV_TK_BAD_INPUTS);
  EXPECT_EQ(api::TevSelect(ctx, "edge", 1, nullptr, nullptr, nullptr, nullptr, &selections, nullptr),
            TEV_TK_BAD_INPUTS);
}

TEST_F(SelectApi, HighlightThroughASelectionOutlivesIt) {
  // As a plug-in highlights an item: allocate, highlight, free.
  TevModelitem top = item("S1");
  TevSelection selection = nullptr;
  ASSERT_EQ(api::TevSelectionAlloc(ctx, nullptr, &top, &selection), 0);
  ASSERT_NE(selection, nullptr);
  ASSERT_EQ(api::TevSelectionHighlight(ctx, selection, 8), 0);
  // Freeing sets the handle to null, but the highlight stays: the display still shows S1 in colour
  // 8.
  ASSERT_EQ(api::TevSelectionFree(ctx, &selection), 0);
  EXPECT_EQ(selection, nullptr);
  ASSERT_EQ(host().display().highlights().size(), 1u);
  EXPECT_EQ(host().display().highlights()[0].colour, 8);
  EXPECT_NE(transcript().find("highlight: S1 (top face) in colour 8 (highlight)"), std::string::npos);

  // Again: shown again, still one highlighted item.
  TevModelitem hole = item("F2");
  TevSelection again = nullptr;
  // A second selection of S1 is shown again in the transcript, but the display keeps one entry per
  // item. The count reaches 2 only once F2 is added.
  ASSERT_EQ(api::TevSelectionAlloc(ctx, nullptr, &top, &again), 0);
  ASSERT_EQ(api::TevSelectionHighlight(ctx, again, 8), 0);
  TevSelection feature = nullptr;
  ASSERT_EQ(api::TevSelectionAlloc(ctx, nullptr, &hole, &feature), 0);
  ASSERT_EQ(api::TevSelectionHighlight(ctx, feature, 4), 0);
  EXPECT_EQ(host().display().highlights().size(), 2u);
  std::string t = transcript();
  size_t first = t.find("highlight: S1 (top face)");
  EXPECT_NE(t.find("highlight: S1 (top face)", first + 1), std::string::npos) << t;
  EXPECT_NE(t.find("highlight: F2 (hole) in colour 4 (red)"), std::string::npos) << t;

  // Unhighlighting through `again` removes S1's highlight, even though that highlight was made
  // through the freed `selection`. Only the feature is left.
  ASSERT_EQ(api::TevSelectionUnhighlight(ctx, again), 0);
  EXPECT_NE(transcript().find("unhighlight: S1 (top face)"), std::string::npos);
  ASSERT_EQ(host().display().highlights().size(), 1u);
  EXPECT_EQ(host().display().highlights()[0].item.kind, tevhost::Model::ItemKind::kFeature);
  // Colour 99 is refused with TEV_TK_BAD_INPUTS.
  EXPECT_EQ(api::TevSelectionHighlight(ctx, feature, 99), TEV_TK_BAD_INPUTS);
}

TEST_F(SelectApi, SelectionGivesItsItemAndWhereItLanded) {
  TevModelitem top = item("S1");
  TevSelection selection = nullptr;
  ASSERT_EQ(api::TevSelectionAlloc(ctx, nullptr, &top, &selection), 0);
  // got starts zeroed, so each field checked below must come from the call.
  TevModelitem got{};
  ASSERT_EQ(api::TevSelectionModelitemGet(ctx, selection, &got), 0);
  EXPECT_EQ(got.type, TEV_ITEM_SURFACE);
  EXPECT_EQ(got.id, top.id);
  EXPECT_EQ(got.owner, mdl());
  double uv[2] = {-1, -1};
  ASSERT_EQ(api::TevSelectionUvParamGet(ctx, selection, uv), 0);
  // The middle of the top face's outline, inside the face.
  EXPECT_GT(uv[0], 0);
  EXPECT_LT(uv[0], 100);
  EXPECT_GT(uv[1], 0);
  EXPECT_LT(uv[1], 80);
}

TEST_F(SelectApi, FreedAndForeignSelectionsAreRefused) {
  TevModelitem top = item("S1");
  TevSelection selection = nullptr;
  ASSERT_EQ(api::TevSelectionAlloc(ctx, nullptr, &top, &selection), 0);
  // kept holds the handle's value from before the free, because TevSelectionFree sets `selection`
  // to null.
  TevSelection kept = selection;
  ASSERT_EQ(api::TevSelectionFree(ctx, &selection), 0);
  TevModelitem got{};
  double uv[2];
  int junk[8] = {};
  // A pointer to a plain int array stands for a selection the host never made. The host must tell
  // it apart from a freed one.
  TevSelection foreign = reinterpret_cast<TevSelection>(junk);
  EXPECT_EQ(api::TevSelectionFree(ctx, &kept), TEV_TK_BAD_INPUTS);
  EXPECT_NE(transcript().find("note: TevSelectionFree: the selection was freed before"), std::string::npos);
  EXPECT_EQ(api::TevSelectionHighlight(ctx, kept, 8), TEV_TK_BAD_INPUTS);
  EXPECT_EQ(api::TevSelectionModelitemGet(ctx, kept, &got), TEV_TK_BAD_INPUTS);
  EXPECT_EQ(api::TevSelectionUvParamGet(ctx, foreign, uv), TEV_TK_BAD_INPUTS);
  EXPECT_NE(transcript().find("the selection is not a selection of the host"), std::string::npos);
  EXPECT_EQ(api::TevSelectionUnhighlight(ctx, nullptr), TEV_TK_BAD_INPUTS);
  EXPECT_EQ(api::TevSelectionFree(ctx, nullptr), TEV_TK_BAD_INPUTS);
  EXPECT_EQ(api::TevSelectionAlloc(ctx, nullptr, nullptr, &selection), TEV_TK_BAD_INPUTS);
  // A copy of a valid item with only its type changed to 3 is refused.
  TevModelitem wrong = top;
  wrong.type = 3;
  EXPECT_EQ(api::TevSelectionAlloc(ctx, nullptr, &wrong, &selection), TEV_TK_BAD_INPUTS);
  // None of the refused calls may leave a highlight behind.
  EXPECT_TRUE(host().display().highlights().empty());
}

}  // namespace

namespace {

// Picks answered by the steps of a session script.
class PickApi : public GeomHost {
 protected:
  // This loads the script into the host's session, so later TevSelect calls are answered by its
  // pick steps. ASSERT here ends only this helper, not the test.
  void steps(const char* script) {
    std::string error;
    ASSERT_TRUE(host().session().use_script(script, &error)) << error;
  }
  // TevSelect as a plug-in calls it.
  int select(const char* filter, TevSelection** selections, int* count) {
    // The same fixed arguments every time: 1 and five nulls. Only the filter and the outputs
    // change.
    return api::TevSelect(ctx, filter, 1, nullptr, nullptr, nullptr, nullptr, selections, count);
  }
};

TEST_F(PickApi, PickedItemComesBackAsTheFirstSelection) {
  // Each TevSelect call uses up one pick step: E22 for the edge pick, then S1 for the surface
  // pick.
  steps("pick E22\npick S1\n");
  TevSelection* selections = nullptr;
  int count = 0;
  ASSERT_EQ(select("edge", &selections, &count), 0);
  ASSERT_EQ(count, 1);
  ASSERT_NE(selections, nullptr);
  TevSelection edge_pick = selections[0];
  TevModelitem got{};
  ASSERT_EQ(api::TevSelectionModelitemGet(ctx, edge_pick, &got), 0);
  EXPECT_EQ(got.type, TEV_ITEM_EDGE);
  EXPECT_EQ(got.id, item("E22").id);
  EXPECT_NE(transcript().find("pick: E22, arc r=5, hole rim top, between S1 (top face) and S10"),
            std::string::npos)
      << transcript();
  // Picks belong to the host: the plug-in does not free them.
  TevSelection copy = edge_pick;
  EXPECT_EQ(api::TevSelectionFree(ctx, &copy), TEV_TK_BAD_INPUTS);

  // The next pick ends the selections of this one.
  ASSERT_EQ(select("surface", &selections, &count), 0);
  ASSERT_EQ(count, 1);
  double uv[2] = {0, 0};
  ASSERT_EQ(api::TevSelectionUvParamGet(ctx, selections[0], uv), 0);
  double normal[3] = {0, 0, 0};
  TevSurface s = nullptr;
  ASSERT_EQ(api::TevSelectionModelitemGet(ctx, selections[0], &got), 0);
  // The surface at the picked point must have a normal with z exactly 1, so the pick landed on S1
  // as a top face.
  ASSERT_EQ(api::TevGeomitemToSurface(ctx, &got, &s), 0);
  ASSERT_EQ(api::TevSurfaceXyzdataEval(ctx, s, uv, nullptr, nullptr, nullptr, normal), 0);
  EXPECT_EQ(normal[2], 1);
  EXPECT_EQ(api::TevSelectionModelitemGet(ctx, edge_pick, &got), TEV_TK_BAD_INPUTS);
  EXPECT_NE(transcript().find("the selection belongs to an earlier pick"), std::string::npos) << transcript();

  // The steps have run out: the next pick is cancelled.
  EXPECT_NE(select("feature", &selections, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(selections, nullptr);
}

}  // namespace
