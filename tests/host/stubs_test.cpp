// Stubs and the stand-in, in-process: the words of a stub step, a stubs
// file's stubs, and the answers a call of any entry gets: the stand-in
// (-1, one note per function, counted at the end), a stub (its status and
// what it writes through the plug-in's pointers, blocks the host keeps),
// or the host's own function when no stub is set.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "api/catalogue.h"
#include "api/stubs_file.h"
#include "geom_fixture.h"
#include "support/expect.h"
#include "tev/tev_status.h"
#include "user/script.h"

using hosttest::GeomHost;

namespace {

// Passes a pointer as an argument word, the way a plug-in's call hands it to the host.
TevWord word(const void* p) { return static_cast<TevWord>(reinterpret_cast<std::uintptr_t>(p)); }

// Splits on single spaces only and skips the empty pieces that repeated spaces leave, so "a  b"
// gives a and b. The views point into text, which must outlive them.
std::vector<std::string_view> split(std::string_view text) {
  std::vector<std::string_view> words;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// Each stub is parsed, written back with stub_words, and its writes described. Several values read
// back under the plural doubles or ints and one value under int, while a stub with no writes
// describes as an empty string.
TEST(StubWords, WellFormedStubsReadBackAsWritten) {
  const struct {
    const char* words;
    const char* read_back;  // null: as written
    const char* described;
  } cases[] = {
      {"TevFeatureDelete -9", nullptr, ""},
      {"TevSmtSurfaceTypeGet 0 arg3 int 22", nullptr, "arg3: int 22"},
      // A word is a word: 4294967295 is -1.
      {"TevSolidMassPropertyGet 0 arg3 double 1.5 -2 1e-07 arg3+16 int -1 4294967295",
       "TevSolidMassPropertyGet 0 arg3 double 1.5 -2 1e-07 arg3+16 int -1 -1",
       "arg3: doubles 1.5, -2, 1e-07; arg3+16: ints -1, -1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    tevhost::Stub stub;
    std::string error;
    ASSERT_TRUE(tevhost::parse_stub_words(split(c.words), &stub, &error)) << error;
    EXPECT_EQ(tevhost::stub_words(stub), c.read_back ? c.read_back : c.words);
    EXPECT_EQ(tevhost::describe_writes(stub.writes), c.described);
  }
  // As a step of a script.
  tevhost::Step step;
  std::string error;
  // Parsing drops the leading spaces, the # remark and the spaces before it, and text() begins
  // with the step's keyword.
  ASSERT_TRUE(tevhost::parse_step("  stub TevFeatureDelete 0 arg1 int 7  # delete", &step, &error)) << error;
  EXPECT_EQ(step.kind, tevhost::StepKind::kStub);
  EXPECT_EQ(step.text(), "stub TevFeatureDelete 0 arg1 int 7");
}

// The status must fit a signed 32-bit number, so 2147483648 is refused, while an int value may go
// up to 4294967295. Argument places start at 1 and offsets stop at 4096, so arg0 and +4097 get the
// same message. 1e999 is refused as not finite, like nan.
TEST(StubWords, MalformedStubsAreRefusedWithWhatWasExpected) {
  const struct {
    const char* words;
    const char* says;
  } cases[] = {
      {"TevFeatureDelete", "too few words for stub"},
      {"Tev-Delete 0", "is not a function name"},
      {"TevFeatureDelete zero", "the status must be a whole number, not zero"},
      {"TevFeatureDelete 2147483648", "the status must be a whole number"},
      {"TevFeatureDelete 0 int 3", "expected argN or argN+OFFSET"},
      {"TevFeatureDelete 0 arg0 int 3", "expected argN or argN+OFFSET"},
      {"TevFeatureDelete 0 arg2+4097 int 3", "expected argN or argN+OFFSET"},
      {"TevFeatureDelete 0 arg2", "expected int or double after arg2"},
      {"TevFeatureDelete 0 arg2 float 1", "expected int or double after arg2"},
      {"TevFeatureDelete 0 arg2 int", "no values for arg2"},
      {"TevFeatureDelete 0 arg2 int 1.5", "1.5 is not a 32-bit whole number"},
      {"TevFeatureDelete 0 arg2 int 4294967296", "is not a 32-bit whole number"},
      {"TevFeatureDelete 0 arg2 double nan", "nan is not a finite number"},
      {"TevFeatureDelete 0 arg2 double 1e999", "is not a finite number"},
  };
  for (const auto& c : cases) {
    tevhost::Stub stub;
    std::string error;
    EXPECT_FALSE(tevhost::parse_stub_words(split(c.words), &stub, &error)) << c.words;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.words << ": " << error;
  }
}

// Stubs come back sorted by name, not in file order. A pointer output shows only as block in the
// words, with its contents in describe_writes. at 8 becomes arg3+8, and origin is the name passed
// along with the text.
TEST(StubsFile, OutputsWithOffsetsSingleValuesAndBlocks) {
  std::vector<tevhost::Stub> stubs;
  std::string error;
  ASSERT_TRUE(tevhost::load_stubs_text(R"({"stubs": {
      "TevCurveDataGet": {"status": 0, "out": [{"arg": 2, "pointer": [{"int": 8}, {"at": 4, "pointer": [{"int": [8, 3]}]}]}]},
      "TevSolidMassPropertyGet": {"status": 5, "out": [{"arg": 3, "at": 8, "double": 2.5}]},
      "TevFeatureDelete": {"status": -9}}})",
                                       "s.json", &stubs, &error))
      << error;
  ASSERT_EQ(stubs.size(), 3u);
  // In name order.
  EXPECT_EQ(tevhost::stub_words(stubs[0]), "TevCurveDataGet 0 arg2 block");
  EXPECT_EQ(tevhost::describe_writes(stubs[0].writes), "arg2: block {+0: int 8; +4: block {+0: ints 8, 3}}");
  EXPECT_EQ(tevhost::stub_words(stubs[1]), "TevFeatureDelete -9");
  EXPECT_EQ(tevhost::stub_words(stubs[2]), "TevSolidMassPropertyGet 5 arg3+8 double 2.5");
  EXPECT_EQ(stubs[2].origin, "s.json");
}

// Drives entries through the same dispatch as a plug-in's calls, on the geometry fixture's model
// and surfaces.
class StandIn : public GeomHost {
 protected:
  // A call of the entry with these words after the context word, as the
  // entry's receiving function hands them on.
  int call(const char* api_name, std::vector<TevWord> args, TevWord context = tevhost::kContext) {
    const int index = tevhost::catalogue_index(api_name);
    EXPECT_GE(index, 0) << api_name;
    const tevhost::CatalogueEntry& e = tevhost::catalogue[index];
    // Tests pass only the words after the context word; call puts the context first for entries
    // that take one, then checks the total against host_words.
    if (e.context) args.insert(args.begin(), context);
    EXPECT_EQ(static_cast<int>(args.size()), e.host_words) << api_name;
    return tevhost::answer_entry(index, args.data());
  }
  void stub(const std::string& words) {
    tevhost::Stub s;
    std::string error;
    ASSERT_TRUE(tevhost::parse_stub_words(split(words), &s, &error)) << error;
    s.origin = "test";
    ASSERT_TRUE(host().stand_ins().set_stub(s, &error)) << error;
  }
  // report prints the end-of-run summary into the transcript, which is then returned whole,
  // earlier notes included.
  std::string report() {
    host().stand_ins().report();
    return transcript();
  }
};

// The first TevFeatureDelete call is traced ending in ... so its note fits between call and
// result; the second is traced on one line and gets no note. Two functions over three calls give
// the summary's 2 and 3, and handles print by name as model and S10.
TEST_F(StandIn, AnswersMinusOneWithOneNotePerFunctionAndCountsTheCalls) {
  host().out().set_trace(true);
  EXPECT_EQ(call("TevFeatureDelete", {1, 2, 3, 4, 5}), TEV_TK_GENERAL_ERROR);
  EXPECT_EQ(call("TevFeatureDelete", {0, 0, 0, 0, 0}), TEV_TK_GENERAL_ERROR);
  EXPECT_EQ(call("TevSmtSurfaceTypeGet", {word(mdl()), word(surface("S10")), 0}), TEV_TK_GENERAL_ERROR);
  const std::string t = report();
  EXPECT_EQ(tevtest::count_of(t, "note: TevFeatureDelete is not provided by the test host; returned -1"), 1u)
      << t;
  tevtest::expect_in_order(
      t, {"trace: TevFeatureDelete(0x00000001, 0x00000002, 0x00000003, 0x00000004, 0x00000005) ...",
          "note: TevFeatureDelete is not provided by the test host; returned -1",
          "trace: -> TevFeatureDelete -> -1  not provided by the test host",
          "trace: TevFeatureDelete(0, 0, 0, 0, 0) -> -1  not provided by the test host",
          "trace: TevSmtSurfaceTypeGet(model, S10, 0) ...",
          "host: the plug-in called 2 host functions the test host does not provide (3 calls)\n"});
}

TEST_F(StandIn, WrongContextWordIsRefused) {
  EXPECT_EQ(call("TevFeatureDelete", {0, 0, 0, 0, 0}, tevhost::kContext + 1), TEV_TK_BAD_CONTEXT);
  stub("TevSmtSurfaceTypeGet 0 arg3 int 22");
  int kind = -1;
  EXPECT_EQ(call("TevSmtSurfaceTypeGet", {0, 0, word(&kind)}, 0), TEV_TK_BAD_CONTEXT);
  EXPECT_EQ(kind, -1) << "a call with a wrong context word writes nothing";
  EXPECT_EQ(tevtest::count_of(transcript(), "got the context word"), 2u) << transcript();
}

// The stub writes 16 bytes of doubles at arg3 and 8 bytes of ints at arg3+16. Filling area with
// 0xAB shows that byte 24 onward stays untouched. Two calls give one answered note and a summary
// of 1 function, 2 calls, 1 stubbed.
TEST_F(StandIn, StubWritesThroughThePointersAtTheirOffsets) {
  stub("TevSolidMassPropertyGet 3 arg3 double 1250.5 40 arg3+16 int 7 -1");
  unsigned char area[32];
  std::memset(area, 0xAB, sizeof area);
  EXPECT_EQ(call("TevSolidMassPropertyGet", {word(mdl()), 0, word(area)}), 3);
  double d[2];
  std::int32_t n[2];
  std::memcpy(d, area, sizeof d);
  std::memcpy(n, area + 16, sizeof n);
  EXPECT_EQ(d[0], 1250.5);
  EXPECT_EQ(d[1], 40);
  EXPECT_EQ(n[0], 7);
  EXPECT_EQ(n[1], -1);
  EXPECT_EQ(area[24], 0xAB) << "nothing beyond what the stub writes";
  EXPECT_EQ(call("TevSolidMassPropertyGet", {word(mdl()), 0, word(area)}), 3);
  const std::string t = report();
  tevtest::expect_in_order(
      t,
      {"stub: TevSolidMassPropertyGet returns 3 and writes arg3: doubles 1250.5, 40; arg3+16: ints 7, -1 "
       "(test)",
       "stub: TevSolidMassPropertyGet answered by its stub (test): returned 3",
       "host: the plug-in called 1 host function the test host does not provide (2 calls); stubs answered 1 "
       "of them"});
  EXPECT_EQ(tevtest::count_of(t, "answered by its stub"), 1u) << "once per function and stub";
  EXPECT_EQ(t.find("not provided by the test host; returned"), std::string::npos) << t;
}

// With a null argument 3, the stub still returns its status but writes nothing, and the note is
// printed once over both calls.
TEST_F(StandIn, NullPointerArgumentIsNotedAndLeftAlone) {
  stub("TevSmtSurfaceTypeGet 0 arg3 int 22");
  EXPECT_EQ(call("TevSmtSurfaceTypeGet", {0, 0, 0}), 0);
  EXPECT_EQ(call("TevSmtSurfaceTypeGet", {0, 0, 0}), 0);
  EXPECT_EQ(tevtest::count_of(transcript(),
                              "note: TevSmtSurfaceTypeGet: argument 3 is null; its stub writes "
                              "nothing there"),
            1u)
      << transcript();
}

// What a stub's pointer output leads to: a geometry data record and the
// curve record behind it.
struct Led {
  // The record's type field, and then the first four 32-bit words of the curve record.
  int type;
  std::int32_t curve[4];
};
// Reads through the pointers the stub handed out; memcpy copies the curve record's first 16 bytes
// as raw ints.
Led follow(TevGeomitemdata* data) {
  Led led{};
  led.type = data->type;
  std::memcpy(led.curve, data->curve, sizeof led.curve);
  return led;
}

// The outer block holds 8 at +0, read as data->type, and at +4 a pointer to a block of ints 8, 3,
// 5, 9, read through data->curve. There curve[1] and the degree both read 3.
TEST_F(StandIn, BlocksStayWhereTheyAreAndComeBackWhole) {
  std::vector<tevhost::Stub> stubs;
  std::string error;
  ASSERT_TRUE(tevhost::load_stubs_text(R"({"stubs": {"TevCurveDataGet": {"status": 0, "out": [
      {"arg": 2, "pointer": [{"int": 8}, {"at": 4, "pointer": [{"int": [8, 3, 5, 9]}]}]}]}}})",
                                       "s.json", &stubs, &error))
      << error;
  ASSERT_TRUE(host().stand_ins().set_stub(stubs[0], &error)) << error;
  TevGeomitemdata* data = nullptr;
  ASSERT_EQ(call("TevCurveDataGet", {7, word(&data)}), 0);
  ASSERT_NE(data, nullptr);
  Led led = follow(data);
  EXPECT_EQ(led.type, 8);
  EXPECT_EQ(led.curve[1], 3);
  EXPECT_EQ(led.curve[3], 9);
  // The plug-in spoils the record: the next answer is whole, at the same place.
  TevGeomitemdata* first = data;
  TevCurvedata* curve = data->curve;
  data->curve->bspline.degree = -5;
  data->type = 0;
  // The stub rewrites the same blocks on every call, so the spoilt type and degree come back as 8
  // and 3, and both pointers stay as they were.
  ASSERT_EQ(call("TevCurveDataGet", {7, word(&data)}), 0);
  EXPECT_EQ(data, first);
  EXPECT_EQ(data->curve, curve);
  EXPECT_EQ(follow(data).curve[1], 3);
  // A stub set again hands out new blocks; the old ones stay readable.
  stubs[0].writes[0].block[0].ints = {10};
  ASSERT_TRUE(host().stand_ins().set_stub(stubs[0], &error)) << error;
  ASSERT_EQ(call("TevCurveDataGet", {7, word(&data)}), 0);
  EXPECT_EQ(data->type, 10);
  EXPECT_EQ(first->type, 8);
  EXPECT_EQ(first->curve->bspline.degree, 3);
}

// Without a stub, the call reaches the host's own function with the words received: S10 is a
// cylinder, and the outline is filled from the model.
TEST_F(StandIn, StubOverridesTheHostsOwnFunctionWhichAnswersOtherwise) {
  int type = 0;
  EXPECT_EQ(call("TevSurfaceTypeGet", {word(surface("S10")), word(&type)}), 0);
  EXPECT_EQ(type, TEV_SRF_CYLINDER) << "the host's own function, called with the words received";
  TevOutline outline = {};
  // outline is an array, so word(outline) passes the address of its first element.
  EXPECT_EQ(call("TevSolidOutlineGet", {word(mdl()), word(outline)}), 0);
  EXPECT_EQ(outline[1][2], 10);

  // The stub's 22 equals TEV_SRF_CONE, as the next check shows. While the stub is set, the host's
  // own function is skipped, and since the host provides this function it is not counted among
  // those it does not provide.
  stub("TevSurfaceTypeGet 0 arg2 int 22");
  EXPECT_EQ(call("TevSurfaceTypeGet", {word(surface("S10")), word(&type)}), 0);
  EXPECT_EQ(type, TEV_SRF_CONE);
  const std::string t = report();
  EXPECT_NE(t.find("; the host's own TevSurfaceTypeGet is not called while the stub is set"),
            std::string::npos)
      << t;
  EXPECT_EQ(t.find("does not provide"), std::string::npos) << "the host provides it: not counted\n" << t;
}

// These parse as words, but set_stub refuses them against the catalogue: an unknown name, an entry
// name with _v, and argument places beyond the function's words (2 for TevSurfaceTypeGet, 0 for
// TevMessageClear).
TEST_F(StandIn, StubsThatCannotAnswerAreRefused) {
  const struct {
    const char* words;
    const char* says;
  } cases[] = {
      {"TevNoSuchThing 0", "TevNoSuchThing is not a host function of the catalogue"},
      {"TevFeatureDelete_v 0",
       "TevFeatureDelete_v is an entry name; a stub names the function: TevFeatureDelete"},
      {"TevSurfaceTypeGet 0 arg3 int 1",
       "TevSurfaceTypeGet takes 2 argument words; a stub cannot write through "
       "argument 3"},
      {"TevMessageClear 0 arg1 int 1", "TevMessageClear takes 0 argument words"},
  };
  for (const auto& c : cases) {
    tevhost::Stub s;
    std::string error;
    ASSERT_TRUE(tevhost::parse_stub_words(split(c.words), &s, &error)) << error;
    EXPECT_FALSE(host().stand_ins().set_stub(s, &error)) << c.words;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  EXPECT_EQ(transcript().find("stub:"), std::string::npos) << "nothing set";
}

TEST_F(StandIn, EveryReceivingFunctionReachesItsEntry) {
  // Through the table as a plug-in calls it: two entries of two words, the
  // host's own and a stand-in.
  using TwoWords = int (*)(TevWord, TevWord, TevWord);
  // Takes the receiving function that a plug-in finds in the entry table and casts it, through a
  // plain function pointer type, to the three-word type the plug-in would call it with.
  auto receive = [](const char* api) {
    return reinterpret_cast<TwoWords>(
        reinterpret_cast<void (*)(void)>(tevhost::catalogue[tevhost::catalogue_index(api)].receive));
  };
  int type = 0;
  EXPECT_EQ(receive("TevSurfaceTypeGet")(tevhost::kContext, word(surface("S8")), word(&type)), 0);
  EXPECT_EQ(type, TEV_SRF_EXTRUSION);
  EXPECT_EQ(receive("TevCurveTypeGet")(tevhost::kContext, 1, word(&type)), TEV_TK_GENERAL_ERROR);
  EXPECT_NE(transcript().find("note: TevCurveTypeGet is not provided"), std::string::npos) << transcript();
}

}  // namespace
