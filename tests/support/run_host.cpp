#include "support/run_host.h"

#include <unistd.h>

#include <cstdio>
#include <sstream>

namespace tevtest {

std::string host_program() { return TEVHOST_PROGRAM; }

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
  std::FILE* in = std::tmpfile();
  if (in != nullptr) {
    std::fwrite(input.data(), 1, input.size(), in);
    std::fflush(in);
    std::rewind(in);
  }
  ChildResult result = run_in_child([&] {
    if (in == nullptr || dup2(fileno(in), 0) < 0) _exit(125);
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (std::string& s : command) argv.push_back(s.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    std::perror("execvp");
    _exit(127);
  });
  if (in != nullptr) std::fclose(in);
  return result;
}

}  // namespace tevtest
