// run_in_child on Windows, which cannot fork: the test program starts
// itself again with only the running test selected (--gtest_filter) and
// TEVTEST_CHILD naming which run_in_child of that test is the child's. The
// child runs the test up to that call, marks where the code's own output
// begins, runs the code and exits; the parent keeps what follows the marks.
#include <windows.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <io.h>

#include "support/child.h"

namespace tevtest {

namespace {

constexpr char kMark[] = "\n--tevtest-child--\n";

// How many run_in_child calls the running test has made, and the test
// they belong to.
std::string g_test;
int g_calls = 0;

std::string current_test() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

// Reads the pipe to its end on a thread of its own (both pipes are read at
// once, so that neither fills up while the other is waited for).
struct Reader {
  HANDLE pipe = nullptr;
  std::string text;
  static DWORD WINAPI run(void* self) {
    auto* r = static_cast<Reader*>(self);
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(r->pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) r->text.append(buffer, n);
    return 0;
  }
};

// What follows the mark; everything when the child never reached it.
std::string after_mark(const std::string& text) {
  const size_t at = text.find(kMark);
  return at == std::string::npos ? text : text.substr(at + sizeof kMark - 1);
}

// The signal of a process that ended by an unhandled exception, as POSIX
// would have ended it; 0 for an exit status.
int signal_of_exit(DWORD code) {
  switch (code) {
    case 0xC0000005u:  // access violation
    case 0xC00000FDu:  // stack overflow
      return SIGSEGV;
    case 0xC0000094u:  // integer division by zero
    case 0xC0000095u:  // integer overflow
      return SIGFPE;
    case 0xC000001Du:  // illegal instruction
      return SIGILL;
    case 0xC0000025u:  // non-continuable exception
    case 0xC0000409u:  // fast fail
      return SIGABRT;
  }
  return (code & 0xF0000000u) == 0xC0000000u ? SIGSEGV : 0;
}

}  // namespace

ChildResult run_in_child(const std::function<void()>& code) {
  const std::string test = current_test();
  if (test != g_test) g_test = test, g_calls = 0;
  const int call = ++g_calls;
  const char* wanted = std::getenv("TEVTEST_CHILD");
  if (wanted != nullptr && std::atoi(wanted) == call) {
    std::fflush(nullptr);
    std::fputs(kMark, stdout);
    std::fputs(kMark, stderr);
    std::fflush(nullptr);
    code();
    std::fflush(nullptr);
    _exit(0);
  }
  ChildResult result;
  if (wanted != nullptr) return result;  // an earlier call's child: not this one

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out_read, out_write, err_read, err_write;
  if (!CreatePipe(&out_read, &out_write, &inherit, 0)) return result;
  if (!CreatePipe(&err_read, &err_write, &inherit, 0)) {
    CloseHandle(out_read), CloseHandle(out_write);
    return result;
  }
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);

  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::string command = std::string("\"") + self + "\" --gtest_filter=" + test;
  SetEnvironmentVariableA("TEVTEST_CHILD", std::to_string(call).c_str());
  STARTUPINFOA start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = out_write;
  start.hStdError = err_write;
  PROCESS_INFORMATION process{};
  std::fflush(nullptr);
  const BOOL started =
      CreateProcessA(self, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process);
  SetEnvironmentVariableA("TEVTEST_CHILD", nullptr);
  CloseHandle(out_write);
  CloseHandle(err_write);
  if (!started) {
    CloseHandle(out_read), CloseHandle(err_read);
    return result;
  }
  Reader readers[2] = {{out_read, {}}, {err_read, {}}};
  HANDLE threads[2] = {CreateThread(nullptr, 0, Reader::run, &readers[0], 0, nullptr),
                       CreateThread(nullptr, 0, Reader::run, &readers[1], 0, nullptr)};
  WaitForMultipleObjects(2, threads, TRUE, INFINITE);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  for (HANDLE h : {threads[0], threads[1], process.hProcess, process.hThread, out_read, err_read}) CloseHandle(h);
  result.out = after_mark(readers[0].text);
  result.err = after_mark(readers[1].text);
  result.signal = signal_of_exit(status);
  if (result.signal == 0) {
    result.exited = true;
    result.exit_code = static_cast<int>(status);
  }
  return result;
}

}  // namespace tevtest
