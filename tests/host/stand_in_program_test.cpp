// The host program with a plug-in that calls host functions the test host
// does not provide: it runs to the end with a note per function and a
// count; stubs from a file (--stubs) or a session step take it down the
// stubbed path; a stubs file that cannot be used stops the host before
// anything starts, with the file and the place in it. --list-entries
// lists every entry of the catalogue.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "documented.h"
#include "paths.h"
#include "support/expect.h"
#include "support/run_host.h"
#include "support/temp_dir.h"

using hosttest::plugin_path;
using tevtest::run_host;

namespace {

// The plug-in takes its cone path when the surface kind is 22.
const char kStubs[] = R"({
  "format": "tevhost-stubs",
  "version": 1,
  "stubs": {
    "TevSmtSurfaceTypeGet": {"status": 0, "out": [{"arg": 3, "int": 22}]},
    "TevSolidMassPropertyGet": {"status": 0, "out": [{"arg": 3, "double": [1250.5, 40]}]},
    "TevCurveDataGet": {"status": 0, "out": [{"arg": 2, "pointer": [
        {"int": 8}, {"at": 4, "pointer": [{"int": [8, 3, 5]}]}]}]}
  }
})";

// With no stubs, each of the four functions the test host lacks answers -1 and the plug-in takes
// its general path. TevSmtSurfaceTypeGet is called at start-up and again at shutdown, and
// TevFeatureDelete twice, so the summary counts 4 functions and 6 calls (2 + 1 + 1 + 2). The
// provided TevSurfaceTypeGet answers 0 and runs before any note.
TEST(HostStandIn, PluginCallingWhatTheHostDoesNotProvideRunsToTheEnd) {
  tevtest::ChildResult r = run_host({plugin_path("stand_in_plugin")});
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  // The shutdown line must come after host: start-up succeeded, because user_terminate_plus asks
  // the kind again only then. The summary comes last, after the plug-in's END line.
  tevtest::expect_in_order(
      r.out,
      {"stand-in plug-in: TevSurfaceTypeGet 0, type 20",
       "note: TevSmtSurfaceTypeGet is not provided by the test host; returned -1\n",
       "stand-in plug-in: start-up: no surface kind (status -1); the general path",
       "note: TevSolidMassPropertyGet is not provided by the test host; returned -1\n",
       "stand-in plug-in: mass properties -1, volume -1, area -1",
       "note: TevCurveDataGet is not provided by the test host; returned -1\n",
       "note: TevFeatureDelete is not provided by the test host; returned -1\n",
       "stand-in plug-in: feature deleted -1, -1", "host: start-up succeeded",
       "stand-in plug-in: shutdown: no surface kind (status -1); the general path", "stand-in plug-in END",
       "host: the plug-in called 4 host functions the test host does not provide (6 calls)\n"});
  // One note per function, however often it is called.
  EXPECT_EQ(tevtest::count_of(r.out, "note: "), 4u) << r.out;
}

// kStubs covers three of the four functions, so TevFeatureDelete keeps its -1 note. The file is
// read before the plug-in loads, so each stub's line comes ahead of host: loaded plug-in. The
// closing figure counts stubbed functions, not calls: four stubbed calls (two of
// TevSmtSurfaceTypeGet, one each of the other two) still give stubs answered 3.
TEST(HostStandIn, StubsFileTakesThePluginDownTheStubbedPath) {
  tevtest::TempDir dir("stubs");
  tevtest::write_file(dir / "stubs.json", kStubs);
  tevtest::ChildResult r = run_host({"--stubs", dir / "stubs.json", plugin_path("stand_in_plugin")});
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  // The pointer output hands the plug-in a record whose int at +0, 8, is its type, with a block at
  // +4 holding the ints 8, 3, 5; the plug-in reads these back as degree 3 with 5 poles.
  tevtest::expect_in_order(
      r.out, {"stub: TevSmtSurfaceTypeGet returns 0 and writes arg3: int 22 (" + dir / "stubs.json" + ")",
              "host: loaded plug-in",
              "stub: TevSmtSurfaceTypeGet answered by its stub (" + dir / "stubs.json" + "): returned 0",
              "stand-in plug-in: start-up: a cone; the cone path",
              "stand-in plug-in: mass properties 0, volume 1250.5, area 40",
              "stand-in plug-in: curve data type 8, B-spline of degree 3 with 5 poles",
              "note: TevFeatureDelete is not provided by the test host; returned -1",
              "stand-in plug-in: shutdown: a cone; the cone path",
              "host: the plug-in called 4 host functions the test host does not provide (6 calls); stubs "
              "answered 3 of them\n"});
}

// With the base directory bad-pointer, the plug-in passes address 16 where the kind goes, which
// the host prints as 0x00000010.
TEST(HostStandIn, StubWritingThroughABadAddressIsThePluginsFault) {
  tevtest::TempDir dir("stub_bad_pointer");
  tevtest::write_file(dir / "stubs.json", kStubs);
  // Without a stub nothing is written: the call returns.
  tevtest::ChildResult r = run_host({"--base-dir", "bad-pointer", plugin_path("stand_in_plugin")});
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("stand-in plug-in: a bad address answered -1"), std::string::npos) << r.out;
  // A stub writes there: the host reports the plug-in's fault and ends.
  r = run_host({"--base-dir", "bad-pointer", "--stubs", dir / "stubs.json", plugin_path("stand_in_plugin")});
  ASSERT_TRUE(r.exited) << r.err;
  // A stub that writes through address 16 faults inside the host call. The host names the call
  // with its argument words and ends with exit code 7 instead of going on.
  EXPECT_EQ(r.exit_code, 7) << r.out << r.err;
  tevtest::expect_in_order(
      r.out,
      {"host: the plug-in crashed: SIGSEGV",
       "host: the fault came inside the host call TevSmtSurfaceTypeGet(model, S1, 0x00000010), at what the "
       "plug-in passed to it"});
  // Neither the plug-in's line after the call nor the stub's answered note may appear, which shows
  // the faulting call never came back.
  EXPECT_EQ(r.out.find("a bad address answered"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("TevSmtSurfaceTypeGet answered by its stub"), std::string::npos)
      << "the call did not return\n"
      << r.out;
}

TEST(HostStandIn, StubStepAnswersFromThatStepOn) {
  tevtest::TempDir dir("stub_step");
  tevtest::write_file(dir / "session",
                      "show\nstub TevSmtSurfaceTypeGet 0 arg3 int 22   # a cone from now on\n");
  tevtest::ChildResult r = run_host({"--script", dir / "session", plugin_path("stand_in_plugin")});
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  tevtest::expect_in_order(
      r.out, {"stand-in plug-in: start-up: no surface kind (status -1); the general path",
              "step: stub TevSmtSurfaceTypeGet 0 arg3 int 22\n",
              "stub: TevSmtSurfaceTypeGet returns 0 and writes arg3: int 22 (script line 2)",
              "stand-in plug-in: shutdown: a cone; the cone path", "stubs answered 1 of them\n"});
}

TEST(HostStandIn, StubStepThatCannotBeUsedEndsTheHostWithItsLine) {
  tevtest::TempDir dir("bad_stub_step");
  const struct {
    const char* script;
    const char* says;
    bool started;  // a well-formed step is refused when it comes, after start-up
  } cases[] = {
      {"show\nstub TevFeatureDelete none\n", "script:2: stub: the status must be a whole number, not none",
       false},
      {"stub TevNoSuchThing 0\n", "script:1: TevNoSuchThing is not a host function of the catalogue", true},
      {"stub TevFeatureDelete 0 arg6 int 1\n",
       "script:1: TevFeatureDelete takes 5 argument words; a stub cannot write through argument 6", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    tevtest::write_file(dir / "session", c.script);
    tevtest::ChildResult r = run_host({"--script", dir / "session", plugin_path("stand_in_plugin")});
    ASSERT_TRUE(r.exited);
    // Every refusal, whether before or after start-up, ends the host with exit code 4 and names
    // the script line on standard error.
    EXPECT_EQ(r.exit_code, 4) << r.out;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("start-up succeeded") != std::string::npos, c.started) << r.out;
  }
}

TEST(HostStandIn, TraceShowsTheWordsAStandInReceives) {
  tevtest::ChildResult r = run_host({"--trace", plugin_path("stand_in_plugin")});
  ASSERT_TRUE(r.exited) << r.err;
  tevtest::expect_in_order(
      r.out, {"trace:   TevSmtSurfaceTypeGet(model, S1, 0x", "note: TevSmtSurfaceTypeGet is not provided",
              "trace:   -> TevSmtSurfaceTypeGet -> -1  not provided by the test host",
              "trace:   TevFeatureDelete(0x00000001, 0x00000002, 0x00000003, 0x00000004, 0x00000005) ...",
              "trace:   TevFeatureDelete(0, 0, 0, 0, 0) -> -1  not provided by the test host"});
}

// One stubs file that must be refused, with the text that standard error must contain.
struct BadStubsCase {
  const char* what;
  std::string text;  // written to the file; empty: no file at all
  const char* says;
};

// Every bad file must stop the host with exit code 4 and an error that starts with tevhost: and
// names the file and the place in it. Nothing may start and no stub line may appear, so a file is
// checked whole before any of its stubs is set. Places are member paths such as
// stubs.TevSurfaceTypeGet.out[0].int[1], with line and column added for faults in the JSON itself,
// such as a duplicate key.
TEST(HostStandIn, StubsFileThatCannotBeUsedStopsTheHost) {
  tevtest::TempDir dir("bad_stubs");
  // Wraps one stub member in a document that has neither format nor version; the no stubs case
  // shows that those two may be left out while stubs may not.
  auto one = [](const std::string& stub) { return R"({"stubs": {)" + stub + "}}"; };
  const BadStubsCase cases[] = {
      {"missing file", "", "cannot read the stubs file"},
      {"bad JSON", "{\n  \"stubs\": {\n    \"TevFeatureDelete\": {\"status\": 0,}\n  }\n}\n",
       ": line 3, column 38: not valid JSON: syntax error while parsing object key - unexpected '}'"},
      {"not an object", "[]", ": at the top level: expected an object, found an array"},
      {"no stubs", R"({"version": 1})", ": at the top level: the member \"stubs\" is missing"},
      {"other format", R"({"format": "tevhost-model", "stubs": {}})",
       ": at format: expected \"tevhost-stubs\", found a text"},
      {"other version", R"({"version": 2, "stubs": {}})",
       ": at version: expected 1, found the whole number 2"},
      {"unknown top member", R"({"stub": {}})", ": at stub: unknown member \"stub\""},
      {"unknown function", one(R"("TevNoSuchThing": {"status": 0})"),
       ": at stubs.TevNoSuchThing: TevNoSuchThing is not a host function of the catalogue"},
      {"entry name", one(R"("TevFeatureDelete_v": {"status": 0})"),
       ": at stubs.TevFeatureDelete_v: TevFeatureDelete_v is an entry name; a stub names the function: "
       "TevFeatureDelete"},
      {"no status", one(R"("TevFeatureDelete": {"out": []})"),
       ": at stubs.TevFeatureDelete: the member \"status\" is missing"},
      {"status not whole", one(R"("TevFeatureDelete": {"status": -1.5})"),
       ": at stubs.TevFeatureDelete.status: expected a whole number that fits 32 bits, found the number "
       "-1.5"},
      {"misspelt member", one(R"("TevFeatureDelete": {"status": 0, "outs": []})"),
       ": at stubs.TevFeatureDelete.outs: unknown member \"outs\" (known here: status, out)"},
      {"argument beyond the words",
       one(R"("TevSurfaceTypeGet": {"status": 0, "out": [{"arg": 3, "int": 1}]})"),
       ": at stubs.TevSurfaceTypeGet.out[0].arg: TevSurfaceTypeGet takes 2 argument words; a stub cannot "
       "write "
       "through argument 3"},
      {"argument 0", one(R"("TevSurfaceTypeGet": {"status": 0, "out": [{"arg": 0, "int": 1}]})"),
       ": at stubs.TevSurfaceTypeGet.out[0].arg: expected an argument place from 1 to 64, found the whole "
       "number 0"},
      {"no argument", one(R"("TevSurfaceTypeGet": {"status": 0, "out": [{"int": 1}]})"),
       ": at stubs.TevSurfaceTypeGet.out[0]: the member \"arg\" is missing"},
      {"argument in a block",
       one(R"("TevCurveDataGet": {"status": 0, "out": [{"arg": 2, "pointer": [{"arg": 1, "int": 1}]}]})"),
       ": at stubs.TevCurveDataGet.out[0].pointer[0].arg: unknown member \"arg\" (known here: at, int, "
       "double, "
       "pointer)"},
      {"two kinds of value",
       one(R"("TevSurfaceTypeGet": {"status": 0, "out": [{"arg": 2, "int": 1, "double": 1}]})"),
       ": at stubs.TevSurfaceTypeGet.out[0]: expected exactly one of \"int\", \"double\" and \"pointer\""},
      {"int too large",
       one(R"("TevSurfaceTypeGet": {"status": 0, "out": [{"arg": 2, "int": [1, 4294967296]}]})"),
       ": at stubs.TevSurfaceTypeGet.out[0].int[1]: expected a whole number that fits 32 bits, found the "
       "whole "
       "number 4294967296"},
      {"text for a double",
       one(R"("TevSurfaceTypeGet": {"status": 0, "out": [{"arg": 2, "double": ["1"]}]})"),
       ": at stubs.TevSurfaceTypeGet.out[0].double[0]: expected a number, found a text"},
      {"no values", one(R"("TevSurfaceTypeGet": {"status": 0, "out": [{"arg": 2, "int": []}]})"),
       ": at stubs.TevSurfaceTypeGet.out[0].int: expected at least one value"},
      {"offset too far",
       one(R"("TevSurfaceTypeGet": {"status": 0, "out": [{"arg": 2, "at": 4097, "int": 1}]})"),
       ": at stubs.TevSurfaceTypeGet.out[0].at: expected a byte offset from 0 to 4096, found the whole "
       "number 4097"},
      {"a stub given twice",
       one(R"("TevFeatureDelete": {"status": 0}, "TevFeatureDelete": {"status": 1})"),
       ": line 1, column 47: at stubs.TevFeatureDelete: the member \"TevFeatureDelete\" is given twice (first at "
       "line 1, column 12)"},
      {"number out of range",
       one(R"("TevSurfaceTypeGet": {"status": 0, "out": [{"arg": 2, "double": 1e999}]})"),
       ": the number '1e999' is out of range"},
  };
  int n = 0;
  for (const BadStubsCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own file. The first case, missing file, writes nothing, so stubs1.json
    // never exists.
    std::string file = dir / "stubs" + std::to_string(++n) + ".json";
    if (!c.text.empty()) tevtest::write_file(file, c.text);
    tevtest::ChildResult r = run_host({"--stubs", file, plugin_path("stand_in_plugin")});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exit_code, 4);
    // rfind with position 0 can only match at the start, so this checks that standard error begins
    // with tevhost: .
    EXPECT_EQ(r.err.rfind("tevhost: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("start-up"), std::string::npos) << "nothing may be started: " << r.out;
    EXPECT_EQ(r.out.find("stub:"), std::string::npos) << "no stub is set from a file that cannot be used";
  }
}

// The catalogue: entry name -> words, marks.
std::map<std::string, std::pair<int, std::string>> catalogue() {
  // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
  // value. An unreadable catalogue yields an empty map, which the caller's size check then fails.
  std::ifstream in(TEVHOST_CATALOGUE);
  EXPECT_TRUE(in) << TEVHOST_CATALOGUE;
  std::map<std::string, std::pair<int, std::string>> entries;
  for (std::string line; std::getline(in, line);) {
    // Blank lines and lines starting with # are skipped as the catalogue's comments.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, marks;
    int words = -1;
    // A line without marks leaves marks empty, and a missing word count leaves words at -1. A name
    // given twice keeps its last line.
    fields >> name >> words >> marks;
    entries[name] = {words, marks};
  }
  return entries;
}

// Each listed line holds a name, a word count, context, who and an optional directory, all checked
// against the catalogue: exactly 1180 lines, one per entry, in strictly rising name order.
TEST(HostStandIn, ListEntriesShowsEveryEntryOfTheCatalogue) {
  tevtest::ChildResult r = run_host({"--list-entries"});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const auto entries = catalogue();
  ASSERT_EQ(entries.size(), 1180u);
  std::istringstream lines(r.out);
  int count = 0;
  std::set<std::string> provided;
  std::string previous;
  for (std::string line; std::getline(lines, line); ++count) {
    std::istringstream fields(line);
    std::string name, context, who, directory;
    int words = -1;
    fields >> name >> words >> context >> who >> directory;
    SCOPED_TRACE(line);
    auto it = entries.find(name);
    ASSERT_NE(it, entries.end()) << "not an entry of the catalogue";
    const std::string& marks = it->second.second;
    EXPECT_EQ(words, it->second.first);
    // A C mark means the entry takes no context word.
    EXPECT_EQ(context, marks.find('C') == std::string::npos ? "context" : "no-context");
    EXPECT_TRUE(who == "provided" || who == "stand-in");
    // Provided names are kept without the _v suffix, so TevSurfaceDataGet_v counts as
    // TevSurfaceDataGet, the form in which docs/host.md names functions.
    const bool suffixed = name.size() > 2 && name.compare(name.size() - 2, 2, "_v") == 0;
    if (who == "provided")
      provided.insert(suffixed ? name.substr(0, name.size() - 2) : name);  // the API name
    // T wins over M when both marks are present. With neither mark, the directory field is absent
    // and stays empty.
    EXPECT_EQ(directory, marks.find('T') != std::string::npos   ? "+text-dir"
                         : marks.find('M') != std::string::npos ? "+menus-dir"
                                                                : "");
    // previous starts empty, so the first name always passes; the strict order also rules out any
    // name listed twice.
    EXPECT_LT(previous, name) << "in the order of the entry table";
    previous = name;
  }
  EXPECT_EQ(count, 1180);
  // The functions docs/host.md lists, no more, no fewer.
  const std::set<std::string> documented = hosttest::documented_as_provided(TEVHOST_DOCS);
  // This loop and the next check in both directions that the provided set equals the documented
  // set.
  for (const std::string& name : provided)
    EXPECT_TRUE(documented.count(name)) << name << " is not in docs/host.md";
  for (const std::string& name : documented) EXPECT_TRUE(provided.count(name)) << name << " is not provided";
  // A _v entry name must start a line, and provided must follow two spaces of column padding.
  EXPECT_NE(r.out.find("\nTevSurfaceDataGet_v "), std::string::npos);
  EXPECT_NE(r.out.find("  provided"), std::string::npos);
}

}  // namespace
