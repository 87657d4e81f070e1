// Forwarding through typed host functions in another translation unit:
// the context word first, the caller's words unchanged, results passed
// back, and every variant of the protocol. Built at -O2 in every build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "binding/binding_internal.h"
#include "host_functions.h"
#include "support.h"
#include "support/child.h"

namespace {

using bindtest::host_log;

// Turns a pointer into the word the host receives, so expected word lists can be built from the
// caller's own addresses.
TevWord word(const void* p) { return static_cast<TevWord>(reinterpret_cast<std::uintptr_t>(p)); }

// Each test installs its own host table through use(); SetUp clears the shared host log, the
// results the host functions return and the array-free counters, then installs an empty table, so
// a test that never calls use() sees every lookup miss.
class Forwarding : public ::testing::Test {
 protected:
  void SetUp() override {
    host_log = {};
    bindtest::host_result = 0;
    bindtest::array_free_result = 0;
    bindtest::array_free_calls = 0;
    use({});
  }
  // The library sees these records (sorted here) as the host's table.
  void use(std::vector<HostEntry> records) {
    table_ = std::move(records);
    std::sort(table_.begin(), table_.end(),
              [](const HostEntry& a, const HostEntry& b) { return std::strcmp(a.name, b.name) < 0; });
    // The table is handed over by address, so table_ must outlive every call that may look an
    // entry up; installing a new table replaces the old one.
    bindtest::use_table(table_.data(), static_cast<int>(table_.size()));
  }
  template <typename F>
  static HostEntry entry(const char* name, F* function) {
    return {bindtest::host_function(function), name};
  }
  std::vector<HostEntry> table_;
};

TEST_F(Forwarding, TypedCallReachesTheHostWithContextFirstAndWordsUnchanged) {
  use({entry("TevSelect_v", host_select), entry("TevMdlCurrentGet_v", host_mdl_current_get)});
  int initial = 0, functions = 0, environment = 0, app_data = 0;
  TevSelection* selections = nullptr;
  int count = 0;
  // Each status, including a negative one and TEV_TK_USER_ABORT, must come back unchanged, so the
  // entry adds no translation of its own.
  for (int status : {0, int{TEV_TK_USER_ABORT}, 12345, -7}) {
    bindtest::host_result = status;
    EXPECT_EQ(TevSelect("edge", 1, &initial, &functions, &environment, &app_data, &selections, &count),
              status);
    EXPECT_EQ(host_log.function, "TevSelect");
    EXPECT_EQ(host_log.context, bindtest::test_context);
    // The host sees the caller's eight arguments in order as words: pointers by address and
    // max_count 1 as the word 1.
    const std::vector<TevWord> expected = {
        word("edge"),      1u,          word(&initial), word(&functions), word(&environment), word(&app_data),
        word(&selections), word(&count)};
    EXPECT_EQ(host_log.words, expected);
    EXPECT_EQ(count, 1);
    ASSERT_NE(selections, nullptr);
    // host_select writes its static one-element array and a count of 1 through the caller's
    // pointers, which shows that out-parameters reach the caller.
    EXPECT_EQ(selections[0], reinterpret_cast<TevSelection>(0x5e1));
  }
  TevMdl model = nullptr;
  bindtest::host_result = 0;
  EXPECT_EQ(TevMdlCurrentGet(&model), 0);
  // 0x3d1 is the marker host_mdl_current_get stores through the pointer.
  EXPECT_EQ(model, reinterpret_cast<TevMdl>(0x3d1));
}

TEST_F(Forwarding, DoubleByValueTravelsAsTwoWords) {
  use({entry("TevTextStyleHeightSet_v", host_height_set), entry("TevSurfaceParamEval_v", host_param_eval)});
  int style = 0;
  bindtest::host_result = 31;
  // The values include a tiny negative, a huge and an inexact one, so any loss from splitting or
  // rejoining the double would show.
  for (double value : {2.5, -1.0e-300, 1.0e300, 0.1}) {
    // call_height_set is defined in double_callers.cpp, which declares the entry with its double,
    // so the value crosses a translation-unit boundary by value.
    EXPECT_EQ(call_height_set(&style, value), 31);
    EXPECT_EQ(host_log.context, bindtest::test_context);
    EXPECT_EQ(host_log.words, std::vector<TevWord>{word(&style)});
    EXPECT_EQ(host_log.doubles, std::vector<double>{value});

    EXPECT_EQ(call_param_eval(-3, value, 0x7fffffff), 31);
    // -3 appears in its word form, and the double between the two ints does not shift them.
    EXPECT_EQ(host_log.words, (std::vector<TevWord>{static_cast<TevWord>(-3), 0x7fffffffu}));
    EXPECT_EQ(host_log.doubles, std::vector<double>{value});
  }
}

// Through the declaration of tev_entries.h, which takes words: the double
// goes as its two words and the typed host function receives it whole.
TEST_F(Forwarding, DoubleAsItsTwoWordsThroughAnUntypedDeclaration) {
  use({entry("TevTextStyleHeightSet_v", host_height_set)});
  int style = 0;
  bindtest::host_result = 32;
  for (double value : {2.5, -1.0e-300, 1.0e300, 0.1}) {
    // TEV_DOUBLE_WORDS expands the double into its two words for the word-typed declaration; the
    // host still logs one whole double.
    EXPECT_EQ(TevTextStyleHeightSet(word(&style), TEV_DOUBLE_WORDS(value)), 32);
    EXPECT_EQ(host_log.words, std::vector<TevWord>{word(&style)});
    EXPECT_EQ(host_log.doubles, std::vector<double>{value});
  }
}

TEST_F(Forwarding, SecondCallSkipsTheLookup) {
  use({entry("TevMdlCurrentGet_v", host_mdl_current_get)});
  TevMdl model = nullptr;
  EXPECT_EQ(TevMdlCurrentGet(&model), 0);
  // The first call performs one lookup; later calls reuse the cached function, so the counter
  // stays at 1 while the host count rises to 3.
  EXPECT_EQ(tevbind::lookups, 1u);
  EXPECT_EQ(TevMdlCurrentGet(&model), 0);
  EXPECT_EQ(TevMdlCurrentGet(&model), 0);
  EXPECT_EQ(tevbind::lookups, 1u);
  EXPECT_EQ(host_log.calls, 3);
  // The cache is never cleared: the entry keeps its function even when the
  // table is gone.
  tevbind::entry_table = nullptr;
  tevbind::entry_count = 0;
  EXPECT_EQ(TevMdlCurrentGet(&model), 0);
  EXPECT_EQ(host_log.calls, 4);
  EXPECT_TRUE(bindtest::hook_calls().empty());
}

TEST_F(Forwarding, MissIsLookedUpAndReportedOnEveryCall) {
  use({entry("TevSelect_v", host_select)});
  TevMdl model = nullptr;
  // A miss is not cached: each of three calls performs a new lookup and adds one hook report, so
  // the counter equals the call number.
  for (unsigned long call = 1; call <= 3; ++call) {
    // On a miss the entry returns TEV_TK_GENERAL_ERROR and leaves model untouched.
    EXPECT_EQ(TevMdlCurrentGet(&model), TEV_TK_GENERAL_ERROR);
    EXPECT_EQ(tevbind::lookups, call);
    ASSERT_EQ(bindtest::hook_calls().size(), call);
    EXPECT_EQ(bindtest::hook_calls().back().location, "TevMdlCurrentGet_v");
    EXPECT_EQ(bindtest::hook_calls().back().format, "couldn't find pointer to Vorn-side function");
  }
  EXPECT_EQ(model, nullptr);
  EXPECT_EQ(host_log.calls, 0);
  // Once the host has it, the entry finds it.
  use({entry("TevMdlCurrentGet_v", host_mdl_current_get)});
  EXPECT_EQ(TevMdlCurrentGet(&model), 0);
  EXPECT_EQ(host_log.calls, 1);
}

TEST_F(Forwarding, MissReportsUnderTheReportName) {
  use({});
  TevEdge edge = nullptr;
  TevSurface s1 = nullptr, s2 = nullptr;
  // Each entry has its own miss result: -1 here and for the next two, 0 for TevIsHXModeler,
  // TEV_TK_COMM_ERROR for TevValueAlloc, and nothing for the void TevMessageClear.
  EXPECT_EQ(TevEdgeNeighborsGet(edge, &edge, &edge, &s1, &s2), -1);
  EXPECT_EQ(TevExpldstateActivate(0, 0), -1);
  EXPECT_EQ(TevAppfeatureTypeGet(0, 0), -1);
  EXPECT_EQ(TevIsHXModeler(), 0);
  EXPECT_EQ(TevValueAlloc(0), TEV_TK_COMM_ERROR);
  TevMessageClear();
  std::vector<std::string> locations;
  for (const auto& call : bindtest::hook_calls()) locations.push_back(call.location);
  // The reported location is each entry's report name, which need not match the entry's own
  // spelling: TevEdgeNeighborsGet reports under TevEdgeNeighboursGet_v.
  const std::vector<std::string> expected = {"TevEdgeNeighboursGet_v", " TevExpldstateActivate_v",
                                             "TevAppfeatureTypeGet_v", "TevIsHXModeler_v",
                                             "TevValueAlloc_v",        "TevMessageClear_v"};
  EXPECT_EQ(locations, expected);
}

// The entry without "_v" looks up its own name and nothing else.
TEST_F(Forwarding, AppfeatureTypeGetLooksUpItsNameWithoutSuffix) {
  // These local arrays bypass use(); each stays alive until the end of the test, after the calls
  // that read it.
  const std::array<HostEntry, 1> wrong = {
      {{bindtest::host_function(&record_words), "TevAppfeatureTypeGet_v"}}};
  bindtest::use_table(wrong);
  // A record named with "_v" is not found, so the call returns the miss result -1.
  EXPECT_EQ(TevAppfeatureTypeGet(1, 2), -1);
  const std::array<HostEntry, 1> right = {{{bindtest::host_function(&record_words), "TevAppfeatureTypeGet"}}};
  bindtest::use_table(right);
  bindtest::recording = {};
  // record_words returns recording.result, so 9 proves that the record without the suffix was
  // called.
  bindtest::recording.result = 9;
  EXPECT_EQ(TevAppfeatureTypeGet(1, 2), 9);
}

TEST_F(Forwarding, MessageDisplayPassesTwelveWordsThenTheTextDirectory) {
  use({entry("TevMessageDisplay_v", host_message_display)});
  // The base need not exist; the text directory then falls back to the base plus "\text".
  tevbind::build_directories("/no/such/base", 0);
  const TevWchar file[] = u"ex4msg.txt";
  // Only the file and the key: the text directory still comes fifteenth.
  bindtest::host_result = -28;
  EXPECT_EQ(TevMessageDisplay(file, "SelSurf"), -28);
  EXPECT_EQ(host_log.context, bindtest::test_context);
  ASSERT_EQ(host_log.words.size(), 12u);
  EXPECT_EQ(host_log.words[0], word(file));
  EXPECT_EQ(host_log.words[1], word("SelSurf"));
  EXPECT_EQ(host_log.directory, "/no/such/base\\text");
  // With values: their addresses follow in order.
  double d = 1.5;
  int i = 4;
  const char* s = "text";
  bindtest::host_result = 0;
  // The value pointers follow the file and the key as words 2, 3 and 4, in the order given.
  EXPECT_EQ(TevMessageDisplay(file, "Values", &d, &i, &s), 0);
  EXPECT_EQ(host_log.words[2], word(&d));
  EXPECT_EQ(host_log.words[3], word(&i));
  EXPECT_EQ(host_log.words[4], word(&s));
  EXPECT_EQ(host_log.directory, "/no/such/base\\text");
  // The directory is fetched on every call: a new one is seen at once.
  tevbind::build_directories("/other", 0);
  EXPECT_EQ(TevMessageDisplay(file, "Again"), 0);
  EXPECT_EQ(host_log.directory, "/other\\text");
}

TEST_F(Forwarding, MessageToBufferPassesThirteenWordsThenTheTextDirectory) {
  use({entry("TevMessageToBuffer_v", host_message_to_buffer)});
  tevbind::build_directories("base", 0);
  TevWchar buffer[8] = {};
  const TevWchar file[] = u"ex4msg.txt";
  int value = 3;
  EXPECT_EQ(TevMessageToBuffer(buffer, file, "Key", &value), 0);
  // The buffer, file and key come before the ten value words, thirteen in all, with the text
  // directory after them.
  ASSERT_EQ(host_log.words.size(), 13u);
  EXPECT_EQ(host_log.words[0], word(buffer));
  EXPECT_EQ(host_log.words[1], word(file));
  EXPECT_EQ(host_log.words[2], word("Key"));
  EXPECT_EQ(host_log.words[3], word(&value));
  EXPECT_EQ(host_log.directory, "base\\text");
}

TEST_F(Forwarding, MenuFileRegisterAppendsTheMenusDirectory) {
  use({entry("TevMenuFileRegister_v", host_menu_file_register)});
  tevbind::build_directories("base", 0);
  int menu_id = 0;
  EXPECT_EQ(TevMenuFileRegister("sample", "sample.mnu", &menu_id), 0);
  // 77 is what host_menu_file_register stores through menu_id.
  EXPECT_EQ(menu_id, 77);
  EXPECT_EQ(host_log.words, (std::vector<TevWord>{word("sample"), word("sample.mnu"), word(&menu_id)}));
  // Here the menus directory, the text directory plus "\menus", follows the three words.
  EXPECT_EQ(host_log.directory, "base\\text\\menus");
}

TEST_F(Forwarding, NoResultEntryCallsTheHostAndReturnsOnAMiss) {
  TevPoint3d points[2] = {{0, 0, 0}, {1, 1, 1}};
  // SetUp left an empty table, so this first call misses: the host is not called and one report
  // names the entry.
  TevGraphicsPolylineDraw(points, 2);
  EXPECT_EQ(host_log.calls, 0);
  ASSERT_EQ(bindtest::hook_calls().size(), 1u);
  EXPECT_EQ(bindtest::hook_calls()[0].location, "TevGraphicsPolylineDraw_v");
  use({entry("TevGraphicsPolylineDraw_v", host_polyline_draw)});
  TevGraphicsPolylineDraw(points, 2);
  EXPECT_EQ(host_log.calls, 1);
  EXPECT_EQ(host_log.context, bindtest::test_context);
  EXPECT_EQ(host_log.words, (std::vector<TevWord>{word(points), 2u}));
}

TEST_F(Forwarding, GtolleadersFreeFollowsSuccessWithArrayFree) {
  use({entry("TevGtolleadersFree_v", host_gtolleaders_free), entry("TevArrayFree_v", host_array_free)});
  int leaders = 0;
  struct Case {
    int host;
    int array_free;
    int expected;
    int array_free_calls;
  };
  // The fields are host result, TevArrayFree result, expected return and TevArrayFree calls. {0,
  // -5, -5, 1}: the host succeeds, TevArrayFree is called once and its -5 is returned. {-2, 0, -2,
  // 0}: the host's -2 is returned without freeing.
  for (const Case& c : {Case{0, 0, 0, 1}, Case{0, -5, -5, 1}, Case{-2, 0, -2, 0}, Case{7, 0, 7, 0}}) {
    bindtest::host_result = c.host;
    bindtest::array_free_result = c.array_free;
    bindtest::array_free_calls = 0;
    EXPECT_EQ(TevGtolleadersFree(reinterpret_cast<TevWord>(&leaders)), c.expected)
        << c.host << " " << c.array_free;
    EXPECT_EQ(bindtest::array_free_calls, c.array_free_calls);
    // TevArrayFree gets the same context word and the same leaders word that the first host
    // function received.
    EXPECT_EQ(host_log.words, std::vector<TevWord>{word(&leaders)});
    if (c.array_free_calls != 0) {
      EXPECT_EQ(bindtest::array_free_context, bindtest::test_context);
      EXPECT_EQ(bindtest::array_free_word, word(&leaders));
    }
  }
}

TEST_F(Forwarding, GtolleadersFreeWithoutArrayFreeInTheHost) {
  use({entry("TevGtolleadersFree_v", host_gtolleaders_free)});
  bindtest::host_result = 0;
  // The host succeeds but TevArrayFree is missing, so the entry returns -1 and the report names
  // TevArrayFree_v.
  EXPECT_EQ(TevGtolleadersFree(1), -1);
  ASSERT_EQ(bindtest::hook_calls().size(), 1u);
  EXPECT_EQ(bindtest::hook_calls()[0].location, "TevArrayFree_v");
  // A missing TevGtolleadersFree returns -1 and frees nothing.
  use({entry("TevArrayFree_v", host_array_free)});
  EXPECT_EQ(TevGtolleadersFree(1), -1);
  EXPECT_EQ(bindtest::array_free_calls, 0);
}

TEST_F(Forwarding, TermPlusPassesItsWordWithoutTheContext) {
  use({entry("tev_term_plus", host_term_plus)});
  bindtest::host_result = 4;
  // tev_term_plus passes 0x1234 where other entries pass the context, so it lands in
  // host_log.context.
  EXPECT_EQ(tev_term_plus(0x1234), 4);
  EXPECT_EQ(host_log.context, 0x1234u);  // its first and only word
  // tev_term reaches the same host function with the stored context in that position, making two
  // host calls in all.
  EXPECT_EQ(tev_term(), 4);
  EXPECT_EQ(host_log.context, bindtest::test_context);
  EXPECT_EQ(host_log.calls, 2);
}

TEST_F(Forwarding, HostResultsPassUnchanged) {
  use({entry("tevdev_pass_version_info_v", host_pass_version_info)});
  // The list covers both ends of int (0x7fffffff, and INT_MIN from 0x80000000u) plus
  // TEV_TK_CONTINUE and -96, and all of them must pass through unchanged.
  for (int status : {0, 1, -1, -96, int{TEV_TK_CONTINUE}, 0x7fffffff, static_cast<int>(0x80000000u)}) {
    bindtest::host_result = status;
    EXPECT_EQ(tevdev_pass_version_info(211999430), status);
    EXPECT_EQ(host_log.words, std::vector<TevWord>{211999430u});
  }
}

// The three functions answered locally look nothing up and print their line.
TEST(LocalEntries, AnswerWithoutTheHost) {
  struct Case {
    const char* name;
    void (*call)();
    const char* printed;
  };
  const Case cases[] = {
      {"TevToolkitMain", [] { TevToolkitMain(); }, "function TevToolkitMain is not supported\n"},
      {"VornStart", [] { std::printf("[%d]", VornStart()); }, "function VornStart is not supported\n[-8]"},
      {"TevEventProcess", [] { TevEventProcess(); }, "function TevEventProcess is not supported\n"},
  };
  for (const Case& c : cases) {
    // Each case runs in a child process so that its printed output and exit code can be captured
    // and compared.
    auto child = tevtest::run_in_child([&] {
      bindtest::use_table(nullptr, 0);
      c.call();
      // Printing the counters after the call shows that the entry made no lookup and sent no
      // report.
      std::printf("|lookups=%lu hooks=%zu", tevbind::lookups, bindtest::hook_calls().size());
    });
    // VornStart's line is followed by its result -8, which the lambda prints.
    EXPECT_EQ(child.out, std::string(c.printed) + "|lookups=0 hooks=0") << c.name;
    EXPECT_EQ(child.exit_code, 0);
  }
}

}  // namespace
