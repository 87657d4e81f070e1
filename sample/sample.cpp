// The sample plug-in: its menu-bar button, the command that opens the
// "sample" menu, and the end of the application.
#include "sample/sample.h"

#include <cstdio>

#include "sample/failure.h"

namespace {

// Where a name may be left empty: the address of a zero word.
constexpr char kEmptyText[sizeof(TevWord)] = {};

constexpr TevWchar kWideMessageFile[] = TEV_W("ex4msg.txt");
static_assert(sizeof kWideMessageFile / sizeof(TevWchar) == sizeof kMessageFile);

struct ButtonAction {
  const char* button;
  TevAction action;
};

// The "sample" menu: registered, created, narrowed to -ex1 to -ex3 and
// run, every time the command runs.
int run_sample_menu() {
  int menu_id = 0;
  TevMenuFileRegister("sample", kMenuFile, &menu_id);

  // QUIT runs the host's own menu deletion: called with the two words
  // below, the entry forwards only the context word.
  const ButtonAction actions[] = {
      {"-ex1", highlight_holes},
      {"-ex2", show_arc_data},
      {"-ex3", write_surface_dxf},
      {"-ex4", highlight_hole_neighbours},
      {"-ex5", trace_surface_edges},
      {"QUIT", reinterpret_cast<TevAction>(reinterpret_cast<void (*)(void)>(TevMenuDelete))},
  };
  static_assert(std::size(actions) == kSampleButtons.size());
  for (const ButtonAction& a : actions) TevMenubuttonActionSet("sample", a.button, a.action, 0, 0);

  TevMenuCreate(0, "sample", &menu_id);
  TevMenubuttonDeactivate("sample", "-ex4");
  TevMenubuttonDeactivate("sample", "-ex5");

  int menu_result = 0;
  TevMenuProcess(kEmptyText, &menu_result);
  return 0;
}

}  // namespace

extern "C" int app_initialize(TevWord, TevWord, const char*, const char*, TevWchar*) {
  return sample_guard([] {
    TevMenubarMenuAdd("tMenuBar", "-MenuBar", "Help", 1, kWideMessageFile);
    TevWord command_id = 0;
    TevCmdActionAdd("sampleaction", open_sample_menu, 2, sample_access, 1, 1, &command_id);
    TevMenubarmenuPushbuttonAdd("tMenuBar", "sample", "-sample", "-sample_Help", kEmptyText, 1, command_id,
                                kWideMessageFile);
    return 0;
  });
}

extern "C" int app_terminate(void) {
  return sample_guard([] { return std::printf("sample END \n"); });
}

extern "C" int sample_access(TevWord) {
  return sample_guard([] { return 3; });
}

extern "C" int open_sample_menu(TevWord, TevWord) { return sample_guard(run_sample_menu); }

MessageFileName sample_prompt(const char* key) {
  MessageFileName file;
  TevMessageDisplay(file.get(), key);
  return file;
}

int sample_pick(const char* filter, TevSelection* first, TevModelitem* item) {
  TevSelection* selections = nullptr;
  int count = 0;
  int status = TevSelect(filter, 1, nullptr, nullptr, nullptr, nullptr, &selections, &count);
  if (status != 0 || count < 1 || selections == nullptr) return -1;
  *first = selections[0];
  TevSelectionModelitemGet(*first, item);
  return 0;
}

int sample_pick_surface(ContourRecord* record, TevSelection* first) {
  sample_prompt("SelSurf");
  TevModelitem item{};
  if (sample_pick("surface", first, &item) != 0) return -1;
  TevGeomitemToSurface(&item, &record->surface);
  return 0;
}

void sample_highlight(TevModelitem* item) {
  TevSelection selection = nullptr;
  TevSelectionAlloc(nullptr, item, &selection);
  TevSelectionHighlight(selection, kHighlightColor);
  TevSelectionFree(&selection);
}
