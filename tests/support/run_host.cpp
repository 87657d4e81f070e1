/*
 * Starts the host program under the emulator prefix, if there is one, in two ways. run_host gives
 * it a fixed input and waits for its end through run_in_child. RunningHost forks it with three
 * pipes, so a test can type, wait for output and send signals, and finish then reaps it. The exit
 * codes 125, 126 and 127 mark a child that could not set up its input, its directory or the exec.
 */
#include "support/run_host.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>

namespace tevtest {

std::string host_program() { return TEVHOST_PROGRAM; }

// With TEVKIT_RUN_LIST set to "a|b", the command starts "a", "b". Empty items are dropped, so an
// empty list adds nothing.
std::vector<std::string> host_command(const std::vector<std::string>& args) {
  // The emulator prefix comes as a list joined with "|".
  std::vector<std::string> command;
  std::istringstream in(TEVKIT_RUN_LIST);
  for (std::string item; std::getline(in, item, '|');)
    if (!item.empty()) command.push_back(item);
  command.push_back(host_program());
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

ChildResult run_host(const std::vector<std::string>& args, const std::string& directory,
                     const std::string& input) {
  std::vector<std::string> command = host_command(args);
  // The whole input is in a file before the host starts, so nothing has to write to the host while
  // the parent waits in run_in_child.
  std::FILE* in = std::tmpfile();
  if (in != nullptr) {
    std::fwrite(input.data(), 1, input.size(), in);
    std::fflush(in);
    std::rewind(in);
  }
  ChildResult result = run_in_child([&] {
    // If no temporary file could be made, the child exits with 125 instead of reading the parent's
    // own standard input.
    if (in == nullptr || dup2(fileno(in), 0) < 0) _exit(125);
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (std::string& s : command) argv.push_back(s.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    std::perror("execvp");
    _exit(127);
  });
  // Closed only after the child has ended.
  if (in != nullptr) std::fclose(in);
  return result;
}

RunningHost::RunningHost(const std::vector<std::string>& args, const std::string& directory) {
  std::vector<std::string> command = host_command(args);
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return;
  std::fflush(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // After the dup2 calls, the child keeps only descriptors 0, 1 and 2. This also drops its copy
    // of the input's write end, so the host sees the end of its input once the test closes in_.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (std::string& s : command) argv.push_back(s.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // If pipe fails, the constructor returns with pid_ at -1, so the destructor and finish do
  // nothing.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
}

RunningHost::~RunningHost() {
  if (pid_ <= 0) return;
  // SIGKILL ends a host still running; finish then reaps it and closes the pipes.
  kill(pid_, SIGKILL);
  finish();
}

void RunningHost::read_some(int milliseconds) {
  pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
  // On timeout it returns without reading. Otherwise it makes one read per ready pipe, so callers
  // call it in a loop.
  if (poll(fds, 2, milliseconds) <= 0) return;
  char buffer[4096];
  std::string* sinks[2] = {&result_.out, &result_.err};
  for (int i = 0; i < 2; ++i) {
    if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
    ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
    if (n > 0) sinks[i]->append(buffer, static_cast<size_t>(n));
  }
}

bool RunningHost::wait_for(const std::string& text, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    // Searching from seen_ stops an earlier match from counting again. After "ok" has been found,
    // waiting for "ok" needs a second "ok".
    size_t at = result_.out.find(text, seen_);
    if (at != std::string::npos) {
      seen_ = at + text.size();
      return true;
    }
    read_some(50);
  }
  return false;
}

void RunningHost::type(const std::string& text) {
  // A single write; its result is not checked.
  ssize_t n = write(in_, text.data(), text.size());
  (void)n;
}

void RunningHost::signal(int number) {
  if (pid_ > 0) kill(pid_, number);
}

ChildResult RunningHost::finish() {
  // Closing the input first lets a host that reads until the end of its input finish.
  if (in_ >= 0) close(in_);
  in_ = -1;
  if (pid_ <= 0) return result_;
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) read_some(50);
  // What is left in the pipes.
  for (int fd : {out_, err_}) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
      (fd == out_ ? result_.out : result_.err).append(buffer, n);
    close(fd);
  }
  out_ = err_ = -1;
  if (WIFEXITED(status)) {
    result_.exited = true;
    result_.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result_.signal = WTERMSIG(status);
  }
  // With pid_ at -1, a second finish, or the one in the destructor, returns the stored result.
  pid_ = -1;
  return result_;
}

}  // namespace tevtest
