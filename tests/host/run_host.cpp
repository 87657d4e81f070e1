#include "run_host.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace hosttest {

namespace {

std::vector<std::string> split_list(const std::string& list) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(list);
  while (std::getline(in, item, '|'))
    if (!item.empty()) out.push_back(item);
  return out;
}

}  // namespace

std::string host_program() { return TEVHOST_PROGRAM; }
std::string plugin_path(const std::string& name) {
  return std::string(TEVHOST_TEST_PLUGIN_DIR) + "/" + name + ".so";
}
std::string source_dir() { return TEVHOST_TEST_SOURCE_DIR; }

tevtest::ChildResult run_host(const std::vector<std::string>& args, const std::string& directory,
                              const std::string& input) {
  std::vector<std::string> command = split_list(TEVKIT_RUN_LIST);
  command.push_back(host_program());
  command.insert(command.end(), args.begin(), args.end());
  // Never the test's own terminal: the host would wait for a person.
  std::FILE* in = std::tmpfile();
  if (in != nullptr) {
    std::fwrite(input.data(), 1, input.size(), in);
    std::fflush(in);
    std::rewind(in);
  }
  tevtest::ChildResult result = tevtest::run_in_child([&] {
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

std::string temp_dir(const std::string& name) {
  std::string path = std::string(TEVHOST_TEST_WORK_DIR) + "/" + name;
  std::string command = "rm -rf '" + path + "'";
  if (std::system(command.c_str()) != 0) return path;
  mkdir(TEVHOST_TEST_WORK_DIR, 0755);
  mkdir(path.c_str(), 0755);
  return path;
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void expect_in_order(const std::string& text, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (const std::string& line : lines) {
    size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing in order: " << line << "\n" << text;
    at = found + line.size();
  }
}

}  // namespace hosttest
