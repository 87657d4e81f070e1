// The guard around calls into the plug-in, its watchdog and the reports
// it writes where the host cannot go on. POSIX form: signal handlers on a
// stack of their own, siglongjmp back into the guarded call, a watchdog
// thread that signals the host's thread.
#include "api/guard.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <setjmp.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/asan_interface.h>
#endif

#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>

#include "base/exit_status.h"
#include "base/module_file.h"

namespace tevhost {

namespace {

// The signals of a fault, each with what a report says of it.
struct FaultSignal {
  int signal;
  const char* text;
};
constexpr FaultSignal kFaultSignals[] = {
    {SIGSEGV, "SIGSEGV (a bad memory access"},  // the address and ")" follow
    {SIGBUS, "SIGBUS (a bad memory access"},
    {SIGFPE, "SIGFPE (an arithmetic fault, such as a division by zero)"},
    {SIGILL, "SIGILL (an illegal instruction)"},
    {SIGABRT, "SIGABRT (abort was called)"},
    {SIGTRAP, "SIGTRAP (a breakpoint)"},
    {SIGSYS, "SIGSYS (a bad system call)"},
    {SIGXFSZ, "SIGXFSZ (a file grew beyond the size limit)"},
};
constexpr int kSignalCount = sizeof kFaultSignals / sizeof kFaultSignals[0];
// The watchdog's signal to the host's thread.
constexpr int kWatchdogSignal = SIGALRM;

// One guarded call: where to jump back to, what to call it in a report,
// and how many host calls were running when it began.
struct Frame {
  sigjmp_buf jump;
  const char* label;
  int host_calls;
  Frame* outer;
};

// The state the handlers share with the guard. Signal handlers and the
// watchdog reach it only as globals.
bool g_installed = false;
struct sigaction g_previous[kSignalCount];
pthread_t g_host_thread;
// The innermost guarded call, or null outside every guarded call.
Frame* volatile g_active = nullptr;
volatile std::sig_atomic_t g_depth = 0;
volatile std::sig_atomic_t g_host_calls = 0;
volatile std::sig_atomic_t g_reporting = 0;
volatile std::sig_atomic_t g_interrupted = 0;
volatile std::sig_atomic_t g_abort_called = 0;
// What ended the call, set before the jump.
volatile std::sig_atomic_t g_signal = 0;
void* volatile g_address = nullptr;
volatile std::uintptr_t g_code = 0;
volatile int g_exit_status = 0;
volatile std::sig_atomic_t g_timed_out = 0;
volatile std::sig_atomic_t g_exited = 0;
std::function<bool(int, std::uintptr_t)> g_is_fatal_stop;
// The file the plug-in is loaded from, without its directory (empty:
// none), and the module its exit-time code was registered for.
char g_plugin_file[256] = "";
void* g_plugin_dso = nullptr;
// The watchdog: its time, a count of calls into the plug-in begun and
// ended (it waits for a change), and a timeout waiting for the plug-in
// to come back out of a host function.
std::atomic<double> g_timeout{0};
std::atomic<unsigned> g_progress{0};
volatile std::sig_atomic_t g_timeout_pending = 0;
bool g_watchdog_started = false;
// The host thread's stack.
std::uintptr_t g_stack_low = 0, g_stack_high = 0;
// The C library's code, for telling its faults from the plug-in's.
std::uintptr_t g_libc_start = 0, g_libc_end = 0;
// The handlers' own stack: 64 KiB, well above what they use.
alignas(16) char g_stack[65536];

// --- Text without allocating, for the reports written from a handler.

// The handlers' own code is not checked by the address sanitizer: a fault
// leaves the shadow of the stack it came on as the broken-off frames had
// it, which the handler's frames then reuse.
#define TEVHOST_UNCHECKED __attribute__((no_sanitize("address")))

class SafeText {
 public:
  TEVHOST_UNCHECKED SafeText& add(const char* text) {
    while (text != nullptr && *text != '\0' && size_ + 1 < sizeof buffer_) buffer_[size_++] = *text++;
    buffer_[size_] = '\0';
    return *this;
  }
  TEVHOST_UNCHECKED SafeText& hex(std::uintptr_t value) {
    char digits[2 + 2 * sizeof value + 1];
    char* p = digits + sizeof digits - 1;
    *p = '\0';
    do *--p = "0123456789abcdef"[value & 15]; while ((value >>= 4) != 0);
    *--p = 'x';
    *--p = '0';
    return add(p);
  }
  TEVHOST_UNCHECKED SafeText& number(long value) {
    char digits[24];
    char* p = digits + sizeof digits - 1;
    *p = '\0';
    unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value) : value;
    do *--p = static_cast<char>('0' + magnitude % 10); while ((magnitude /= 10) != 0);
    if (value < 0) *--p = '-';
    return add(p);
  }
  const char* c_str() const { return buffer_; }
  size_t size() const { return size_; }

 private:
  char buffer_[1024] = {};
  size_t size_ = 0;
};

void write_fd(int fd, const char* text, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, text, size);
    if (n <= 0) return;
    text += n;
    size -= static_cast<size_t>(n);
  }
}

void write_error(const char* text) { write_fd(STDERR_FILENO, text, std::strlen(text)); }

// What the signal was, as the report says it: one text for both the
// handlers' reports and describe_fault.
TEVHOST_UNCHECKED void add_signal_text(SafeText& text, int signal, std::uintptr_t address) {
  for (const FaultSignal& f : kFaultSignals) {
    if (f.signal != signal) continue;
    text.add(f.text);
    if (signal == SIGSEGV || signal == SIGBUS) {
      // Near null the address says what happened (a null pointer and an
      // offset) and is the same in every run; elsewhere it is not shown.
      if (address < 4096) text.add(" at ").hex(address).add(", near null");
      text.add(")");
    }
    return;
  }
  text.add("signal ").number(signal);
}

// "crash_plugin.so+0x1234": the module and offset of a code address.
TEVHOST_UNCHECKED void add_code_place(SafeText& text, std::uintptr_t code) {
  Dl_info info{};
  if (code != 0 && dladdr(reinterpret_cast<void*>(code), &info) != 0 && info.dli_fname != nullptr) {
    // Not file_name(): checked code writing its result into this unchecked
    // frame would trip on the marks the broken-off frames left there.
    const char* file = std::strrchr(info.dli_fname, '/');
    text.add(file != nullptr ? file + 1 : info.dli_fname)
        .add("+")
        .hex(code - reinterpret_cast<std::uintptr_t>(info.dli_fbase));
  } else {
    text.hex(code);
  }
}

// Set by the run layer (set_last_words).
void (*g_last_words)() = nullptr;

// The last words where the host cannot go on: the report on the
// transcript and on standard error, then what was kept of the transcript
// on the real standard output.
TEVHOST_UNCHECKED void write_last_report(const SafeText& what) {
  SafeText line;
  line.add("host: ").add(what.c_str()).add("\n");
  write_fd(STDOUT_FILENO, line.c_str(), line.size());
  const char* const end = "host: the host cannot go on; it ends here\n";
  write_fd(STDOUT_FILENO, end, std::strlen(end));
  if (g_last_words != nullptr) g_last_words();
  SafeText error;
  error.add("tevhost: ").add(what.c_str()).add("\n");
  write_fd(STDERR_FILENO, error.c_str(), error.size());
}

// The report, then the process ends at once with the status.
[[noreturn]] TEVHOST_UNCHECKED void report_and_end(const SafeText& what, int status) {
  write_last_report(what);
  syscall(SYS_exit_group, status);
  for (;;) pause();
}

// Whether the code address lies in the plug-in's image.
TEVHOST_UNCHECKED bool in_plugin_image(std::uintptr_t code) { return in_module_file(code, g_plugin_file); }

bool on_host_thread() { return pthread_equal(pthread_self(), g_host_thread) != 0; }

// Threads of the process (1 when it cannot be told): read without
// allocating from /proc/self/stat, field 20.
TEVHOST_UNCHECKED int thread_count() {
  int fd = open("/proc/self/stat", O_RDONLY);
  if (fd < 0) return 1;
  char buffer[1024];
  ssize_t n = read(fd, buffer, sizeof buffer - 1);
  close(fd);
  if (n <= 0) return 1;
  buffer[n] = '\0';
  // After the command name in parentheses: the state is field 3.
  const char* p = std::strrchr(buffer, ')');
  if (p == nullptr) return 1;
  int field = 2;
  for (++p; *p != '\0' && field < 20; ++p)
    if (*p == ' ') ++field;
  int count = 0;
  while (*p >= '0' && *p <= '9') count = count * 10 + (*p++ - '0');
  return count > 0 ? count : 1;
}

std::uintptr_t fault_code(void* context) {
  if (context == nullptr) return 0;
  const ucontext_t* uc = static_cast<const ucontext_t*>(context);
#if defined(__i386__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__x86_64__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#else
  (void)uc;
  return 0;
#endif
}

// Whether a fault on the host's thread leaves the C library unusable: its
// own stop (abort from inside it, as on a corrupt heap), or a fault in its
// code while other threads may hold its locks. The watchdog thread is the
// host's own.
bool c_library_broken(int signal, std::uintptr_t code) {
  if (signal == SIGABRT) return !g_abort_called;
  if (code < g_libc_start || code >= g_libc_end) return false;
  return thread_count() > (g_watchdog_started ? 2 : 1);
}

// The address sanitizer's marks on the host stack's frames that the jump
// abandons (everything below the guarded call's) go with them: frames
// that later reuse that stack would otherwise be taken for overflows. The
// sanitizer's own hook for this gives up when the jump starts on the
// handlers' stack.
TEVHOST_UNCHECKED void forget_frames_below(const Frame* frame) {
#ifdef __SANITIZE_ADDRESS__
  const auto top = reinterpret_cast<std::uintptr_t>(frame);
  if (g_stack_low != 0 && top > g_stack_low)
    __asan_unpoison_memory_region(reinterpret_cast<void*>(g_stack_low), top - g_stack_low);
#else
  (void)frame;
#endif
}

[[noreturn]] void jump_back() {
  Frame* frame = g_active;
  g_host_calls = frame->host_calls;
  forget_frames_below(frame);
  siglongjmp(frame->jump, 1);
}

TEVHOST_UNCHECKED void on_fault(int signal, siginfo_t* info, void* context) {
  const std::uintptr_t code = fault_code(context);
  const std::uintptr_t address =
      (signal == SIGSEGV || signal == SIGBUS) && info != nullptr ? reinterpret_cast<std::uintptr_t>(info->si_addr)
                                                                 : 0;
  if (!on_host_thread()) {
    SafeText what;
    what.add("the plug-in crashed: ");
    add_signal_text(what, signal, address);
    what.add(" in a thread of the plug-in, at ");
    add_code_place(what, code);
    Frame* frame = g_active;
    what.add(frame != nullptr ? "; the host was running " : "; no call into the plug-in was running")
        .add(frame != nullptr ? frame->label : "");
    report_and_end(what, kExitPluginCrashed);
  }
  if (g_reporting) {
    write_error("tevhost: another fault while reporting a fault of the plug-in; the host ends here\n");
    // The system call itself: the C library's _exit is the plug-in's
    // exit hook in this program.
    syscall(SYS_exit_group, kExitPluginCrashed);
  }
  if (g_active == nullptr && in_plugin_image(code)) {
    // The plug-in's code with no call into it running: its exit-time
    // functions, which the system runs as the process ends.
    SafeText what;
    what.add("the plug-in crashed: ");
    add_signal_text(what, signal, address);
    what.add(" in its exit-time code as the process ends, at ");
    add_code_place(what, code);
    report_and_end(what, kExitPluginCrashed);
  }
  if (g_active == nullptr) {
    // Not in a call into the plug-in: the host's own fault. The handler that
    // was there before takes it (the default: the process ends with it) when
    // the faulting instruction runs again.
    for (int i = 0; i < kSignalCount; ++i)
      if (kFaultSignals[i].signal == signal) sigaction(signal, &g_previous[i], nullptr);
    if (signal == SIGABRT || signal == SIGTRAP) raise(signal);
    return;
  }
  if (c_library_broken(signal, code)) {
    SafeText what;
    what.add("the plug-in crashed: ");
    add_signal_text(what, signal, address);
    what.add(signal == SIGABRT ? " by the C library itself (a heap it found corrupt, or a failed check)"
                               : " inside the C library, with threads running")
        .add(" in ")
        .add(g_active->label);
    report_and_end(what, kExitPluginCrashed);
  }
  g_abort_called = 0;
  g_signal = signal;
  g_address = reinterpret_cast<void*>(address);
  g_code = code;
  jump_back();
}

// The watchdog's signal on the host's thread.
void on_watchdog(int) {
  Frame* frame = g_active;
  if (frame == nullptr) return;
  if (g_host_calls > frame->host_calls) {
    g_timeout_pending = 1;  // broken off when the host function returns
    return;
  }
  g_timed_out = 1;
  jump_back();
}

TEVHOST_UNCHECKED void on_interrupt(int signal) {
  if (signal == SIGINT && !g_interrupted) {
    g_interrupted = 1;
    return;
  }
  SafeText what;
  what.add(signal == SIGINT ? "interrupted a second time (Ctrl-C)" : "ended from outside (SIGTERM)");
  Frame* frame = g_active;
  if (frame != nullptr) what.add(" while the plug-in ran ").add(frame->label);
  write_last_report(what);
  // The process ends by the signal, as it would without the host's handler.
  ::signal(signal, SIG_DFL);
  raise(signal);
}

double now_seconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Looks at the running call every 50 ms; signals the host's thread once
// the call has gone the watchdog's time without a change.
void* watchdog(void*) {
  unsigned seen = g_progress.load();
  double since = now_seconds();
  for (;;) {
    timespec pause{0, 50 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    const double limit = g_timeout.load();
    const unsigned progress = g_progress.load();
    const double now = now_seconds();
    if (progress != seen || g_depth == 0 || limit <= 0) {
      seen = progress;
      since = now;
    } else if (now - since >= limit) {
      pthread_kill(g_host_thread, kWatchdogSignal);
      since = now;  // again after another period, if it is still stuck
    }
  }
  return nullptr;
}

void find_c_library() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&write), &info) == 0 || info.dli_fname == nullptr) return;
  // The library's executable mappings: the maps lines of its file.
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  if (maps == nullptr) return;
  char line[512];
  while (std::fgets(line, sizeof line, maps) != nullptr) {
    unsigned long long start = 0, end = 0;
    char perms[8] = {};
    if (std::sscanf(line, "%llx-%llx %7s", &start, &end, perms) != 3 || perms[2] != 'x') continue;
    if (std::strstr(line, info.dli_fname) == nullptr) continue;
    if (g_libc_start == 0 || start < g_libc_start) g_libc_start = static_cast<std::uintptr_t>(start);
    if (end > g_libc_end) g_libc_end = static_cast<std::uintptr_t>(end);
  }
  std::fclose(maps);
}

}  // namespace

void install_guard() {
  if (g_installed) return;
  g_installed = true;
  g_host_thread = pthread_self();
  find_c_library();
  pthread_attr_t attributes;
  if (pthread_getattr_np(g_host_thread, &attributes) == 0) {
    void* low = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attributes, &low, &size) == 0) {
      g_stack_low = reinterpret_cast<std::uintptr_t>(low);
      g_stack_high = g_stack_low + size;
    }
    pthread_attr_destroy(&attributes);
  }
  stack_t stack{};
  stack.ss_sp = g_stack;
  stack.ss_size = sizeof g_stack;
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_sigaction = on_fault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) sigaction(kFaultSignals[i].signal, &action, &g_previous[i]);
  struct sigaction alarm {};
  alarm.sa_handler = on_watchdog;
  // A wait of the host's (for a person's step) goes on after it.
  alarm.sa_flags = SA_ONSTACK | SA_RESTART;
  sigemptyset(&alarm.sa_mask);
  sigaction(kWatchdogSignal, &alarm, nullptr);
}

void catch_interrupt() {
  // Ctrl-C breaks off a wait for input (no SA_RESTART).
  struct sigaction interrupt {};
  interrupt.sa_handler = on_interrupt;
  interrupt.sa_flags = SA_ONSTACK;
  sigemptyset(&interrupt.sa_mask);
  sigaction(SIGINT, &interrupt, nullptr);
  sigaction(SIGTERM, &interrupt, nullptr);
}

void set_watchdog(double seconds) {
  g_timeout = seconds;
  if (seconds <= 0 || g_watchdog_started) return;
  pthread_t thread;
  if (pthread_create(&thread, nullptr, watchdog, nullptr) == 0) {
    pthread_detach(thread);
    g_watchdog_started = true;
  }
}

bool run_guarded(const std::function<int()>& invoke, const char* label, int* result, Fault* fault) {
  Frame frame;
  frame.label = label;
  frame.host_calls = g_host_calls;
  frame.outer = g_active;
  if (sigsetjmp(frame.jump, 1) != 0) {
    g_active = frame.outer;
    g_depth = g_depth - 1;
    ++g_progress;
    g_timeout_pending = 0;
    if (g_exited) {
      *fault = Fault{Fault::Kind::kExit, 0, 0, g_code, g_exit_status, 0, {}};
      g_exited = 0;
    } else if (g_timed_out) {
      *fault = Fault{Fault::Kind::kTimeout, 0, 0, 0, 0, g_timeout.load(), {}};
      g_timed_out = 0;
    } else {
      *fault = Fault{Fault::Kind::kSignal, g_signal, reinterpret_cast<std::uintptr_t>(g_address), g_code, 0, 0, {}};
    }
    return false;
  }
  g_active = &frame;
  g_depth = g_depth + 1;
  g_abort_called = 0;
  ++g_progress;
  bool returned = false;
  try {
    *result = invoke();
    returned = true;
  } catch (const std::exception& e) {
    *fault = Fault{Fault::Kind::kException, 0, 0, 0, 0, 0, std::string("a C++ exception (") + e.what() + ")"};
  } catch (...) {
    *fault = Fault{Fault::Kind::kException, 0, 0, 0, 0, 0, "a C++ exception"};
  }
  g_active = frame.outer;
  g_depth = g_depth - 1;
  ++g_progress;
  return returned;
}

int guarded_depth() { return g_depth; }

bool on_host_stack(const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  return at >= g_stack_low && at < g_stack_high;
}

const void* innermost_guard_frame() { return g_active; }

void host_call_entered() { g_host_calls = g_host_calls + 1; }

void host_call_left() {
  g_host_calls = g_host_calls - 1;
  Frame* frame = g_active;
  if (g_timeout_pending && frame != nullptr && g_host_calls == frame->host_calls) {
    g_timeout_pending = 0;
    g_timed_out = 1;
    jump_back();
  }
}

void plugin_called_exit(int status, std::uintptr_t caller) {
  if (g_is_fatal_stop && g_is_fatal_stop(status, caller)) return;
  if (!on_host_thread()) {
    SafeText what;
    what.add("the plug-in ended the process (exit ").number(status).add(") in a thread of the plug-in, at ");
    add_code_place(what, caller);
    report_and_end(what, kExitPluginCrashed);
  }
  if (g_active == nullptr || g_reporting) return;
  g_exited = 1;
  g_exit_status = status;
  g_code = caller;
  jump_back();
}

void set_last_words(void (*last_words)()) { g_last_words = last_words; }

void set_fatal_stop_test(std::function<bool(int, std::uintptr_t)> is_fatal_stop) {
  g_is_fatal_stop = std::move(is_fatal_stop);
}

void set_plugin_file(std::string_view name) {
  std::snprintf(g_plugin_file, sizeof g_plugin_file, "%.*s", static_cast<int>(name.size()), name.data());
  g_plugin_dso = nullptr;
}

void exit_code_registered(void* dso, std::uintptr_t caller) {
  if (dso != nullptr && in_plugin_image(caller)) g_plugin_dso = dso;
}

void* plugin_exit_code() { return g_plugin_dso; }

void plugin_called_abort() { g_abort_called = 1; }

void begin_fault_report() { g_reporting = 1; }
void end_fault_report() { g_reporting = 0; }

const volatile std::sig_atomic_t* interrupt_flag() { return &g_interrupted; }

std::string describe_fault(const Fault& fault) {
  switch (fault.kind) {
    case Fault::Kind::kException:
      return fault.exception;
    case Fault::Kind::kExit:
      return "exit(" + std::to_string(fault.exit_status) + ")";
    case Fault::Kind::kTimeout: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "no return within %g second%s (--timeout)", fault.seconds,
                    fault.seconds == 1 ? "" : "s");
      return buf;
    }
    case Fault::Kind::kSignal:
      break;
  }
  SafeText text;
  add_signal_text(text, fault.signal, fault.address);
  return text.c_str();
}

}  // namespace tevhost
