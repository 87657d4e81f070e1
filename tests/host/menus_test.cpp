// The menu bar, commands, menu files and the menu loop, called the way a
// plug-in calls them, with the steps of a session script.
#include "user/menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/api.h"
#include "base/exit_status.h"
#include "base/text_file.h"
#include "in_process.h"
#include "support/temp_dir.h"
#include "tev/tev_status.h"
#include "user/message_file.h"

using hosttest::InProcessHost;
using tevhost::kContext;
namespace api = tevhost::api;

namespace {

// What the plug-in's actions saw.
struct ActionCall {
  // Which action ran ("a", "b" or "quit") and the two words the host handed it, so a test can
  // check that each button's own pair of words reached its action.
  std::string who;
  TevWord app_data, app_int;
};
// Global because the actions are plain functions with no capture; SetUp clears it so each test
// sees only its own calls.
std::vector<ActionCall> g_calls;
// What access answers; with 3 the command runs, with 1 the host refuses it and notes that it is
// not available.
int g_access_answer = 3;

int action_a(TevWord data, TevWord i) {
  g_calls.push_back({"a", data, i});
  // The two actions return different values, so a loop's result shows which one ran last: 22 from
  // action_b in LoopEndsWithTheSessionAndGivesTheLastResult.
  return 11;
}
int action_b(TevWord data, TevWord i) {
  g_calls.push_back({"b", data, i});
  return 22;
}
int quit_action(TevWord, TevWord) {
  g_calls.push_back({"quit", 0, 0});
  // Deleting the menu from inside its own action is what closes the running loop ("menu: tools
  // closes"), and this status becomes the loop's result, 0 when the delete works.
  return api::TevMenuDelete(kContext);
}
// Ignores its word; the answer is whatever the test last set.
int access(TevWord) { return g_access_answer; }

// Two menus, so registering "tools" must skip "other", and the not-found note can list both names;
// "first" splits label and help at "|", "second" has neither.
constexpr char kMenuFile[] =
    "# test menu\n"
    "menu other\n"
    "x  Other\n"
    "menu tools\n"
    "first  First button | Its help\n"
    "second\n"
    "QUIT  Quit\n";

// A text tree with a message file and a menu file, and its directories as
// a plug-in passes them ("\"-separated, with a trailing separator).
struct TextTree {
  tevtest::TempDir base{"menus_test"};
  std::string text_dir, menus_dir;
  TextTree() {
    base.make("text/usascii/menus");
    // The keys "-Bar" and "-button" are the ones the menu-bar test passes as its label keys.
    tevtest::write_file(base / "text/usascii/msg.txt", "-Bar = Tools bar\n-button = Run tools\n");
    tevtest::write_file(base / "text/usascii/menus/tools.mnu", kMenuFile);
    // The text directory keeps its trailing separator; the menus directory is passed without one.
    text_dir = base.path() + "\\text\\usascii\\";
    menus_dir = base.path() + "\\text\\usascii\\menus";
  }
};

class MenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both globals outlive a test, so they are reset before each one.
    g_calls.clear();
    g_access_answer = 3;
  }
  // Registers the menu "tools" with its actions and creates it.
  void make_tools_menu() {
    int id = 0;
    // ASSERT inside a helper returns only from the helper, so a failure here still lets the
    // calling test run on; the message then shows the host's transcript.
    ASSERT_EQ(api::TevMenuFileRegister(kContext, "tools", "tools.mnu", &id, tree.menus_dir.c_str()), 0)
        << h.transcript();
    EXPECT_GT(id, 0);
    ASSERT_EQ(api::TevMenubuttonActionSet(kContext, "tools", "first", action_a, 0x1234, 77), 0);
    ASSERT_EQ(api::TevMenubuttonActionSet(kContext, "tools", "second", action_b, 5, 6), 0);
    ASSERT_EQ(api::TevMenubuttonActionSet(kContext, "tools", "QUIT", quit_action, 0, 0), 0);
    int created = 0;
    // The identifier TevMenuCreate gives back must be the one TevMenuFileRegister handed out for
    // the same menu name.
    ASSERT_EQ(api::TevMenuCreate(kContext, 0, "tools", &created), 0);
    EXPECT_EQ(created, id);
  }
  void script(const std::string& text) {
    std::string error;
    // Each call loads the steps the next session run or menu loop will consume, one per choice the
    // host has to make.
    ASSERT_TRUE(h.session().use_script(text, &error)) << error;
  }

  // Members are built in declaration order, so the text tree's files exist before the host is
  // constructed.
  TextTree tree;
  InProcessHost h;
};

TEST_F(MenusTest, MenuBarButtonRunsItsCommandAfterAskingTheAccessFunction) {
  // The message file name is a wide text, while the key and directory are narrow.
  const char16_t msg[] = u"msg.txt";
  EXPECT_EQ(api::TevMenubarMenuAdd(kContext, "bar", "-Bar", "Help", 0, msg, tree.text_dir.c_str()), 0);
  TevWord command = 0;
  EXPECT_EQ(api::TevCmdActionAdd(kContext, "run", action_a, 2, access, 1, 1, &command), 0);
  // A zero word would mean no command was made; the push button below is tied to this word.
  EXPECT_NE(command, 0u);
  EXPECT_EQ(api::TevMenubarmenuPushbuttonAdd(kContext, "bar", "go", "-button", "-nohelp", "", 1, command, msg,
                                             tree.text_dir.c_str()),
            0);
  // The label comes from the message file; the menu sits left of Help.
  std::vector<tevhost::MenubarMenu>& bar = h.session().menus().menubar();
  // At least two menus: the plug-in's own and Help, which must stay last, so "bar" is second from
  // the end.
  ASSERT_GE(bar.size(), 2u);
  EXPECT_EQ(bar[bar.size() - 2].name, "bar");
  EXPECT_EQ(bar[bar.size() - 2].label, "Tools bar");
  EXPECT_EQ(bar[bar.size() - 2].buttons.at(0).label, "Run tools");
  // The button is still added when its help key is absent from the message file; only a note is
  // written.
  EXPECT_NE(h.transcript().find("no message \"-nohelp\""), std::string::npos)
      << "a missing help key is noted";

  // The button is reached both by its name alone and by menu and button name; each step runs the
  // command once.
  script("menubar go\nmenubar bar go\n");
  g_access_answer = 3;
  // Two steps: both run the command; then make the command unavailable.
  EXPECT_EQ(h.session().run(), 0);
  ASSERT_EQ(g_calls.size(), 2u);
  // The command's action gets 0 as its first word here.
  EXPECT_EQ(g_calls[0].app_data, 0u);

  g_calls.clear();
  // With the access function answering 1 the command is refused, yet the session goes on and run
  // still returns 0.
  g_access_answer = 1;
  script("menubar go\n");
  EXPECT_EQ(h.session().run(), 0);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_NE(h.transcript().find("command run is not available (its access function answered 1); not run"),
            std::string::npos)
      << h.transcript();
}

TEST_F(MenusTest, ChosenButtonsGetTheirWordsInactiveOnesAreRefusedInvokeRunsThemAnyway) {
  make_tools_menu();
  // Deactivated before the loop starts, so "choose second" is refused while "invoke" still runs
  // it.
  EXPECT_EQ(api::TevMenubuttonDeactivate(kContext, "tools", "second"), 0);
  script(
      "choose first\n"
      "choose second   # inactive: refused, the session goes on\n"
      "invoke tools second\n"
      "choose QUIT\n"
      "choose first    # after the loop: not reached by the loop\n");
  int result = -99;
  // An empty menu name leads to the same loop as "tools" does in
  // ActivateMakesAButtonChoosableAgain.
  EXPECT_EQ(api::TevMenuProcess(kContext, "", &result), 0);
  // Three calls: "first" from choose, "second" from invoke, then "quit"; the refused choose adds
  // none and the fifth step is not consumed by the loop.
  ASSERT_EQ(g_calls.size(), 3u) << h.transcript();
  EXPECT_EQ(g_calls[0].who, "a");
  EXPECT_EQ(g_calls[0].app_data, 0x1234u);
  EXPECT_EQ(g_calls[0].app_int, 77u);
  EXPECT_EQ(g_calls[1].who, "b");
  EXPECT_EQ(g_calls[1].app_data, 5u);
  EXPECT_EQ(g_calls[1].app_int, 6u);
  EXPECT_EQ(g_calls[2].who, "quit");
  // The loop's result is the return value of the last action that ran.
  EXPECT_EQ(result, 0) << "the last action was QUIT's TevMenuDelete";
  std::string t = h.transcript();
  EXPECT_NE(t.find("menu: second of menu tools is inactive and cannot be chosen"), std::string::npos) << t;
  EXPECT_NE(t.find("menu: tools closes"), std::string::npos) << t;

  // The step left over is one for the top level, where no menu is open.
  EXPECT_EQ(h.session().run(), tevhost::kExitBadInput);
  EXPECT_NE(h.transcript().find("script:5: no menu is open to choose first"), std::string::npos)
      << h.transcript();
}

TEST_F(MenusTest, ActivateMakesAButtonChoosableAgain) {
  make_tools_menu();
  EXPECT_EQ(api::TevMenubuttonDeactivate(kContext, "tools", "first"), 0);
  // Activate undoes the deactivate, so the first step below reaches action_a.
  EXPECT_EQ(api::TevMenubuttonActivate(kContext, "tools", "first"), 0);
  script("choose first\nchoose QUIT\n");
  int result = 0;
  EXPECT_EQ(api::TevMenuProcess(kContext, "tools", &result), 0);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].who, "a");
}

TEST_F(MenusTest, LoopEndsWithTheSessionAndGivesTheLastResult) {
  make_tools_menu();
  // The script ends while the menu is still open, which ends the session instead of closing the
  // menu.
  script("choose second\n");
  int result = 0;
  // The loop reports a user abort, yet result still holds 22, the return of action_b that ran
  // before the script ran out.
  EXPECT_EQ(api::TevMenuProcess(kContext, "", &result), TEV_TK_USER_ABORT);
  EXPECT_EQ(result, 22);
  EXPECT_NE(h.transcript().find("menu: tools is left; the session has ended"), std::string::npos);
  EXPECT_TRUE(h.session().ended());
}

TEST_F(MenusTest, ReRegisteringGivesTheSameIdentifierAndFreshButtons) {
  make_tools_menu();
  // Registering again must drop this inactive state, the actions and the created flag, while
  // keeping the same identifier.
  EXPECT_EQ(api::TevMenubuttonDeactivate(kContext, "tools", "first"), 0);
  int again = 0;
  ASSERT_EQ(api::TevMenuFileRegister(kContext, "tools", "tools.mnu", &again, tree.menus_dir.c_str()), 0);
  tevhost::Menu* menu = h.session().menus().find_menu("tools");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(again, menu->id);
  EXPECT_TRUE(menu->find("first")->active);
  EXPECT_EQ(menu->find("first")->action, nullptr);
  EXPECT_FALSE(menu->created);
}

// One refused call: its status and a piece of the note the host should have written for it.
struct BadCall {
  const char* what;
  int status;
  const char* note;
};

TEST_F(MenusTest, BadInputsGiveAStatusAndANote) {
  make_tools_menu();
  int id = 0;
  TevWord command = 0;
  // The context word 0x1234 differs from kContext, so this delete is refused.
  const int bad_context = api::TevMenuDelete(0x1234);
  // Each call in the braced list runs while the array is built, in order, before the transcript is
  // read below.
  const BadCall cases[] = {
      {"wrong context", bad_context, "TevMenuDelete got the context word 0x00001234"},
      {"null menu name", api::TevMenuCreate(kContext, 0, nullptr, &id),
       "TevMenuCreate: the menu name is null"},
      {"menu never registered", api::TevMenuCreate(kContext, 0, "nope", &id), "no menu nope is registered"},
      {"unknown button", api::TevMenubuttonDeactivate(kContext, "tools", "third"),
       "menu tools has no button third"},
      {"unknown menu", api::TevMenubuttonActivate(kContext, "nope", "first"), "no menu nope is registered"},
      {"null action", api::TevMenubuttonActionSet(kContext, "tools", "first", nullptr, 0, 0),
       "the action of tools first is null"},
      {"missing menu file",
       api::TevMenuFileRegister(kContext, "tools", "none.mnu", &id, tree.menus_dir.c_str()),
       "none.mnu: no such file"},
      {"menu file is a directory",
       api::TevMenuFileRegister(kContext, "tools", ".", &id, tree.menus_dir.c_str()), ": not a file"},
      {"no menus directory", api::TevMenuFileRegister(kContext, "tools", "tools.mnu", &id, nullptr),
       "no menus directory came with the call"},
      {"menu not in the file",
       api::TevMenuFileRegister(kContext, "absent", "tools.mnu", &id, tree.menus_dir.c_str()),
       "no menu absent in the file (it has: other, tools)"},
      {"command without action", api::TevCmdActionAdd(kContext, "c", nullptr, 0, nullptr, 0, 0, &command),
       "the action of command c is null"},
      {"push button on one of the host's own menus",
       api::TevMenubarmenuPushbuttonAdd(kContext, "Help", "b", "k", nullptr, nullptr, 0, 999, u"m.txt", "d"),
       "Help is one of the host's own menus"},
      {"menu-bar menu twice", api::TevMenubarMenuAdd(kContext, "Help", "k", nullptr, 0, u"m.txt", "d"),
       "the menu bar already has a menu Help"},
      {"process a menu not created", api::TevMenuProcess(kContext, "other", &id),
       "menu other is not created"},
  };
  // Read once after every call has run, so each note is searched for in the whole transcript.
  std::string t = h.transcript();
  for (const BadCall& c : cases) {
    SCOPED_TRACE(c.what);
    // Every refusal is a negative status.
    EXPECT_LT(c.status, 0);
    EXPECT_NE(t.find(c.note), std::string::npos) << t;
  }
}

TEST_F(MenusTest, ProcessOfAMenuWhoseLoopRunsIsRefused) {
  make_tools_menu();
  // Static so the lambda can use it without a capture, which it needs to convert to a plain action
  // function; set to 1 so a lambda that never runs fails the check.
  static int nested = 0;
  nested = 1;
  ASSERT_EQ(api::TevMenubuttonActionSet(
                kContext, "tools", "second",
                [](TevWord, TevWord) {
                  int r = 0;
                  // A second TevMenuProcess while the loop is already running must be refused with
                  // TEV_TK_E_IN_USE.
                  nested = api::TevMenuProcess(kContext, "", &r);
                  return 0;
                },
                0, 0),
            0);
  script("choose second\nchoose QUIT\n");
  int result = 0;
  EXPECT_EQ(api::TevMenuProcess(kContext, "", &result), 0);
  EXPECT_EQ(nested, TEV_TK_E_IN_USE);
}

struct MenuFileCase {
  const char* what;
  const char* text;
  int status;
  // When status is 0 this holds the expected button names joined by commas instead of an error.
  const char* error;  // or the button names "a,b"
};

TEST(MenuFile, ParsesButtonsOfTheNamedMenuAndReportsMalformedLines) {
  const MenuFileCase cases[] = {
      {"labels and help", "menu m\na  A label | some help\nb\n", 0, "a,b"},
      {"comments, blanks, CRLF, a byte-order mark", "\xEF\xBB\xBF# c\r\n\r\nmenu m\r\n  a  A\r\n", 0, "a"},
      {"other menus are skipped", "menu x\nq\nmenu m\na\n", 0, "a"},
      {"button before any menu", "a  A\nmenu m\n", TEV_TK_INVALID_FILE,
       "m.mnu:1: expected \"menu NAME\" before"},
      {"menu without a name", "menu\n", TEV_TK_INVALID_FILE, "m.mnu:1: expected \"menu NAME\""},
      {"menu name with blanks", "menu m n\n", TEV_TK_INVALID_FILE, "m.mnu:1: expected \"menu NAME\""},
      {"menu twice", "menu m\na\nmenu m\n", TEV_TK_INVALID_FILE, "m.mnu:3: menu m is listed twice"},
      {"button twice", "menu m\na\n# x\na\n", TEV_TK_INVALID_FILE, "m.mnu:4: button a is listed twice"},
      {"label without a button", "menu m\n| help\n", TEV_TK_INVALID_FILE, "m.mnu:2: expected a button name"},
      {"no such menu", "menu x\n", TEV_TK_E_NOT_FOUND, "m.mnu: no menu m in the file (it has: x)"},
      {"empty file", "", TEV_TK_E_NOT_FOUND, "m.mnu: no menu m in the file"},
  };
  for (const MenuFileCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<tevhost::MenuButton> buttons;
    std::string error;
    // The file name only labels the notes ("m.mnu:3: ..."); the third argument picks which menu's
    // buttons are returned.
    int status = tevhost::parse_menu_file(c.text, "m.mnu", "m", &buttons, &error);
    EXPECT_EQ(status, c.status) << error;
    if (status == 0) {
      std::string names;
      // Joins the names as "a,b" to compare with the expected list.
      for (const auto& b : buttons) names += (names.empty() ? "" : ",") + b.name;
      EXPECT_EQ(names, c.error);
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
  std::vector<tevhost::MenuButton> buttons;
  std::string error;
  // Label and help come without the blanks around "|", and a freshly parsed button is active.
  ASSERT_EQ(tevhost::parse_menu_file("menu m\na  A label | some help\n", "m.mnu", "m", &buttons, &error), 0);
  EXPECT_EQ(buttons[0].label, "A label");
  EXPECT_EQ(buttons[0].help, "some help");
  EXPECT_TRUE(buttons[0].active);
}

TEST(MenuFile, TheSampleMenusReadInEveryLanguage) {
  // The sample tree has the same menu file in each language, and every one must give the same
  // button names.
  for (const char* language : {"usascii", "japanese"}) {
    SCOPED_TRACE(language);
    std::string path = std::string(TEVHOST_SAMPLE_TEXT_TREE) + "/" + language + "/menus/sample.mnu";
    std::string text, why, error;
    ASSERT_TRUE(tevhost::read_text_file(path, &text, &why)) << why;
    std::vector<tevhost::MenuButton> buttons;
    ASSERT_EQ(tevhost::parse_menu_file(text, path, "sample", &buttons, &error), 0) << error;
    std::string names;
    for (const auto& b : buttons) names += b.name + " ";
    // Each name is followed by a blank, so the expected text ends with one.
    EXPECT_EQ(names, "-ex1 -ex2 -ex3 -ex4 -ex5 QUIT ");
  }
}

}  // namespace

namespace {

// Picks as TevSelect asks for them: the index of the item named, or -1.
TEST(SessionPick, AnswersByNameCancelsAndRefusesWhatIsNotThere) {
  InProcessHost h;
  // Each candidate is a name and a description; pick answers with the index of the one named.
  const std::vector<tevhost::PickCandidate> candidates = {{"E1", "line"}, {"E5", "arc r=5"}};
  std::string error;
  // Steps: pick E5; cancel; show then pick E1; then a choose step, which is the wrong kind while a
  // pick is asked for.
  ASSERT_TRUE(h.session().use_script("pick E5\ncancel\nshow\npick E1\nchoose -ex1\n", &error)) << error;
  EXPECT_EQ(h.session().pick("edge", candidates), 1);
  EXPECT_EQ(h.session().pick("edge", candidates), -1);
  // "show" only lists the candidates; the step after it, pick E1, gives index 0.
  EXPECT_EQ(h.session().pick("edge", candidates), 0) << "show lists, the next step picks";
  // The choose step does not answer a pick: the pick is cancelled and the session ends with bad
  // input.
  EXPECT_EQ(h.session().pick("edge", candidates), -1);
  std::string t = h.transcript();
  EXPECT_NE(t.find("pick: edge asked for (2 to choose from)"), std::string::npos) << t;
  EXPECT_NE(t.find("  2. E5  arc r=5"), std::string::npos) << t;
  EXPECT_NE(t.find("script:5: a pick of edge is asked for; expected pick NAME or cancel"), std::string::npos)
      << t;
  EXPECT_EQ(h.session().exit_status(), tevhost::kExitBadInput);
  EXPECT_EQ(h.session().pick("edge", candidates), -1) << "after the session ended, every pick is cancelled";

  // A fresh host, so this session has not ended like the one above.
  InProcessHost h2;
  ASSERT_TRUE(h2.session().use_script("pick E9\n", &error));
  EXPECT_EQ(h2.session().pick("edge", candidates), -1);
  // A name not among the candidates is cancelled, and the note lists the names there are.
  EXPECT_NE(h2.transcript().find("script:1: no E9 to pick for edge (there are E1, E5)"), std::string::npos)
      << h2.transcript();
}

}  // namespace
