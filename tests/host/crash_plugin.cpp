// A plug-in built with the client library that fails on purpose, for the
// host's guard: each button of its "crash" menu (tests/host/crash_text)
// fails another way. With CRASH_PLUGIN=start it faults in app_initialize,
// with CRASH_PLUGIN=end in app_terminate; with CRASH_PLUGIN=construct or
// construct_throw its global constructor faults or throws as it is
// loaded, and with CRASH_PLUGIN=destruct a global of it releases a host
// array in its destructor, after the session.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "tev/tev.h"

namespace {

constexpr TevWchar kMessages[] = u"crash.txt";
constexpr char kEmpty[sizeof(TevWord)] = {};

// Kept where the compiler cannot see that it is null or zero.
volatile int* volatile g_null = nullptr;
volatile int g_zero = 0;

bool crash_at(const char* when) {
  const char* at = std::getenv("CRASH_PLUGIN");
  return at != nullptr && std::strcmp(at, when) == 0;
}

void null_write() { *g_null = 1; }

// A global whose constructor and destructor misbehave as CRASH_PLUGIN says.
struct Unruly {
  Unruly() {
    if (crash_at("construct")) null_write();
    if (crash_at("construct_throw")) throw std::runtime_error("the crash plug-in's constructor threw");
  }
  ~Unruly() {
    // Hands the host an array it never gave out: the host is asked only
    // after the session, when it refuses every call.
    if (crash_at("destruct")) std::printf("crash: the destructor asked the host: %d\n", TevArrayFree(const_cast<char*>(kEmpty)));
  }
  void* array = nullptr;
};
Unruly g_unruly;

// An exit-time function of the plug-in's own, which the system runs as the
// process ends, after the host has let go of the plug-in.
__attribute__((destructor)) void exit_time_fault() {
  if (crash_at("exit_time_fault")) null_write();
}

int null_write_action(TevWord, TevWord) {
  null_write();
  return 0;
}

int feature_action(TevFeature*, TevStatus, void*) {
  null_write();
  return 0;
}

int visit_action(TevWord, TevWord) {
  TevMdl model = nullptr;
  TevMdlCurrentGet(&model);
  return TevSolidFeatVisit(model, feature_action, nullptr, nullptr);
}

int divide_action(TevWord, TevWord) { return 100 / g_zero; }

int trap_action(TevWord, TevWord) { __builtin_trap(); }

int abort_action(TevWord, TevWord) { std::abort(); }

int throw_action(TevWord, TevWord) { throw std::runtime_error("the crash plug-in threw"); }

// Deeper without end while the flag stays set (it always does).
volatile bool g_deeper = true;
int recurse(int depth) {
  volatile char room[256];
  room[0] = static_cast<char>(depth);
  return (g_deeper ? recurse(depth + 1) : 0) + room[0];
}

int overflow_action(TevWord, TevWord) { return recurse(0); }

int bad_pointer_action(TevWord, TevWord) {
  // Points the host cannot read: refused with a note. A message key it
  // cannot read: the host faults reading it.
  TevGraphicsPolylineDraw(reinterpret_cast<TevPoint3d*>(static_cast<uintptr_t>(16)), 5);
  return TevMessageDisplay(kMessages, reinterpret_cast<const char*>(static_cast<uintptr_t>(16)));
}

int fatal_action(TevWord, TevWord) { report_fatal("crash_plugin", "a fatal stop asked for"); }

int wreck_output_action(TevWord, TevWord) {
  // The next write to standard output copies into a buffer at address 16.
  stdout->_IO_write_ptr = reinterpret_cast<char*>(16);
  stdout->_IO_write_end = reinterpret_cast<char*>(0x7fff0000);
  null_write();
  return 0;
}

int short_values_action(TevWord, TevWord) {
  // The message takes two values; the second word is what a call that
  // passed only one leaves there at its worst: no address at all. (What a
  // real caller leaves differs from build to build.)
  const double one = 1.5;
  return TevMessageDisplay(kMessages, "Two", &one, reinterpret_cast<const void*>(static_cast<uintptr_t>(16)));
}

int exit_action(TevWord, TevWord) {
  std::printf("crash: calling exit(0)\n");
  std::exit(0);
}

int exit3_action(TevWord, TevWord) { _exit(3); }

volatile bool g_forever = true;
int loop_action(TevWord, TevWord) {
  while (g_forever) {
  }
  return 0;
}

// Calls the host for ever.
int busy_action(TevWord, TevWord) {
  TevMdl model = nullptr;
  while (g_forever) TevMdlCurrentGet(&model);
  return 0;
}

int breakpoint_action(TevWord, TevWord) {
  __asm__ volatile("int3");
  return 0;
}

int bad_system_call_action(TevWord, TevWord) { return raise(SIGSYS); }

int file_too_large_action(TevWord, TevWord) { return raise(SIGXFSZ); }

// A thread of the plug-in's that waits for ever, so that the process runs
// more than one thread from then on.
void* wait_for_ever(void*) {
  for (;;) pause();
  return nullptr;
}

int heap_action(TevWord, TevWord) {
  pthread_t thread;
  pthread_create(&thread, nullptr, wait_for_ever, nullptr);
  // A block handed back twice: the C library stops the process itself.
  char* volatile block = static_cast<char*>(std::malloc(64));
  std::free(block);
  std::free(block);
  return 0;
}

void* fault_in_thread(void*) {
  null_write();
  return nullptr;
}

int thread_fault_action(TevWord, TevWord) {
  pthread_t thread;
  pthread_create(&thread, nullptr, fault_in_thread, nullptr);
  pthread_join(thread, nullptr);
  return 0;
}

// Visits the features, and in the action of each visits them again: the
// calls nest without end.
int revisit(TevFeature*, TevStatus, void*) {
  TevMdl model = nullptr;
  TevMdlCurrentGet(&model);
  return TevSolidFeatVisit(model, revisit, nullptr, nullptr);
}

int recurse_action(TevWord, TevWord) {
  TevMdl model = nullptr;
  TevMdlCurrentGet(&model);
  const int status = TevSolidFeatVisit(model, revisit, nullptr, nullptr);
  std::printf("crash: the endless visit returned %d\n", status);
  return status;
}

int stray_values_action(TevWord, TevWord) {
  // As above, but the second word points just before an array of this
  // frame, as a word a real caller left there may: memory the host can
  // read, though a sanitizer keeps it poisoned.
  const double one = 1.5;
  volatile char frame[64] = {};
  return TevMessageDisplay(kMessages, "Two", &one,
                           reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(frame) - 16));
}

struct Button {
  const char* name;
  TevAction action;
};

int open_crash_menu(TevWord, TevWord) {
  int id = 0;
  TevMenuFileRegister("crash", "crash.mnu", &id);
  const Button buttons[] = {
      {"null_write", null_write_action},
      {"visit", visit_action},
      {"divide", divide_action},
      {"trap", trap_action},
      {"abort", abort_action},
      {"throw", throw_action},
      {"overflow", overflow_action},
      {"bad_pointer", bad_pointer_action},
      {"fatal", fatal_action},
      {"wreck_output", wreck_output_action},
      {"short_values", short_values_action},
      {"stray_values", stray_values_action},
      {"exit", exit_action},
      {"exit3", exit3_action},
      {"loop", loop_action},
      {"busy", busy_action},
      {"breakpoint", breakpoint_action},
      {"bad_system_call", bad_system_call_action},
      {"file_too_large", file_too_large_action},
      {"heap", heap_action},
      {"thread_fault", thread_fault_action},
      {"recurse", recurse_action},
      {"QUIT", reinterpret_cast<TevAction>(reinterpret_cast<void (*)(void)>(TevMenuDelete))},
  };
  for (const Button& b : buttons) TevMenubuttonActionSet("crash", b.name, b.action, 0, 0);
  TevMenuCreate(0, "crash", &id);
  int result = 0;
  TevMenuProcess(kEmpty, &result);
  std::printf("crash: the menu returned\n");
  return 0;
}

int crash_access(TevWord) { return 3; }

}  // namespace

extern "C" int app_initialize(TevWord, TevWord, const char*, const char*, TevWchar*) {
  if (crash_at("start")) null_write();
  TevMenubarMenuAdd("bar", "-bar", "Help", 1, kMessages);
  TevWord command = 0;
  TevCmdActionAdd("crash", open_crash_menu, 2, crash_access, 1, 1, &command);
  TevMenubarmenuPushbuttonAdd("bar", "crash", "-crash", kEmpty, kEmpty, 1, command, kMessages);
  return 0;
}

extern "C" int app_terminate(void) {
  if (crash_at("end")) null_write();
  return std::printf("crash END\n");
}
