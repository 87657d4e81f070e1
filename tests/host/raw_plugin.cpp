// A plug-in written without the client library: it implements the two
// exports itself and calls host functions through the table it receives.
// It checks the table the way a plug-in relies on it, and behaves like a
// plug-in built for host version 21: an older host gets -96 and the
// version message.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tev/tev_host.h"

namespace {

const HostEntry* g_table = nullptr;
int g_count = 0;
TevWord g_context = 0;

TevHostFunction find(const char* name) {
  for (int i = 0; i < g_count; ++i)
    if (std::strcmp(g_table[i].name, name) == 0) return g_table[i].function;
  return nullptr;
}

template <typename F>
F as(TevHostFunction function) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)(void)>(function));
}

void write_wide(TevWchar* buffer, const char* text) {
  while (*text) *buffer++ = static_cast<TevWchar>(*text++);
  *buffer = 0;
}

}  // namespace

extern "C" TEV_EXPORT int user_initialize_plus(TevWord, TevWord, const char* version_name,
                                               const char* build_code, TevWord, TevWchar* message_buffer,
                                               const char* base_directory, TevWord, const char*,
                                               TevWord host_context, TevWord, const HostEntry* entry_table,
                                               int entry_count, int language_id) {
  std::printf("raw: version name %s, build code %s, base directory %s, language %d\n", version_name,
              build_code, base_directory, language_id);
  if (std::atoi(version_name) < 21) {
    write_wide(message_buffer, "Mk21b|1999430");
    return -96;
  }
  g_table = entry_table;
  g_count = entry_count;
  g_context = host_context;
  int order_faults = 0;
  for (int i = 1; i < entry_count; ++i)
    if (std::strcmp(entry_table[i - 1].name, entry_table[i].name) >= 0) ++order_faults;
  std::printf("raw: %d entries, %d out of order or twice\n", entry_count, order_faults);

  auto pass_version = as<int (*)(TevWord, int)>(find("tevdev_pass_version_info_v"));
  if (pass_version == nullptr) return -1;
  int accepted = pass_version(g_context, 211999430);
  std::printf("raw: version info answered %s\n", accepted ? "non-zero" : "0");
  if (!accepted) return -1;
  auto runmode = as<int (*)(TevWord, int*)>(find("VornRunmode_v"));
  int mode = -1;
  int status = runmode ? runmode(g_context, &mode) : -1;
  std::printf("raw: run mode %d (status %d)\n", mode, status);
  // A wrong context word must be refused, not trusted.
  int wrong = runmode ? runmode(g_context + 1, &mode) : 0;
  std::printf("raw: run mode with a wrong context word: status %d\n", wrong);
  return 0;
}

extern "C" TEV_EXPORT int user_terminate_plus(void) { return std::printf("raw END\n"); }
