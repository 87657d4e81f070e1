// A plug-in in C++ for Windows hands the host wide literals as they are,
// L"...", and TEV_W("...") is the same literal.
#include <tev/tev.h>

#include <type_traits>

static_assert(std::is_same_v<TevWchar, wchar_t>, "the host's wide strings are the platform's");
static_assert(std::is_same_v<std::remove_cv_t<std::remove_reference_t<decltype(TEV_W("x")[0])>>, wchar_t>);

namespace {

int quit(TevWord, TevWord) { return TevMenuDelete(); }

}  // namespace

extern "C" int app_initialize(TevWord, TevWord, const char*, const char*, TevWchar* message_buffer) {
  TevMenubarMenuAdd("wideBar", "-MenuBar", "Help", 1, L"wide.txt");
  TevMessageDisplay(L"wide.txt", "Hello");
  int menu_id = 0;
  TevMenuFileRegister("wide", "wide.mnu", &menu_id);
  TevMenubuttonActionSet("wide", "QUIT", quit, 0, 0);
  if (message_buffer != nullptr) message_buffer[0] = L'\0';
  return TevMessageDisplay(TEV_W("wide.txt"), "Ready");
}

extern "C" int app_terminate(void) { return 0; }
