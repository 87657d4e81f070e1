// A plug-in in C++, as an author writes one against an installed TevKit: a
// menu-bar button opens its menu, whose Answer button shows a message with
// a number. The message file name is a wide literal, TEV_W("...") (L"..."
// on Windows).
#include <tev/tev.h>

#include <cstdio>

#ifndef CONSUMER_ANSWER
#define CONSUMER_ANSWER 42
#endif

namespace {

constexpr TevWchar kMessages[] = TEV_W("consumer.txt");
constexpr char kNoNeighbour[sizeof(TevWord)] = {};  // an empty name: the address of a zero word

int show_answer(TevWord, TevWord) {
  int answer = CONSUMER_ANSWER;
  return TevMessageDisplay(kMessages, "Answer", &answer);
}

int quit(TevWord, TevWord) { return TevMenuDelete(); }

int open_menu(TevWord, TevWord) {
  int menu_id = 0;
  TevMenuFileRegister("consumer", "consumer.mnu", &menu_id);
  TevMenubuttonActionSet("consumer", "Answer", show_answer, 0, 0);
  TevMenubuttonActionSet("consumer", "QUIT", quit, 0, 0);
  TevMenuCreate(0, "consumer", &menu_id);
  int result = 0;
  TevMenuProcess(kNoNeighbour, &result);
  return 0;
}

int always_available(TevWord) { return 3; }

}  // namespace

extern "C" int app_initialize(TevWord, TevWord, const char*, const char*, TevWchar*) {
  TevMenubarMenuAdd("consumerBar", "-MenuBar", "Help", 1, kMessages);
  TevWord command_id = 0;
  TevCmdActionAdd("consumeraction", open_menu, 2, always_available, 1, 1, &command_id);
  TevMenubarmenuPushbuttonAdd("consumerBar", "consumer", "-consumer", "-consumer_Help", kNoNeighbour, 1,
                              command_id, kMessages);
  return 0;
}

extern "C" int app_terminate(void) { return std::printf("consumer END\n"); }
