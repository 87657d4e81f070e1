// A host in the test's own process, for calling host functions directly:
// its transcript goes to a temporary file the test reads back.
#ifndef TEV_TESTS_HOST_IN_PROCESS_H
#define TEV_TESTS_HOST_IN_PROCESS_H

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "host.h"
#include "output.h"
#include "session.h"

namespace hosttest {

class InProcessHost {
 public:
  explicit InProcessHost(tevhost::Options options = {})
      : stream_(std::tmpfile()), out_(stream_), host_(std::move(options), out_) {}
  ~InProcessHost() { std::fclose(stream_); }

  tevhost::Host& host() { return host_; }
  tevhost::Session& session() { return host_.session(); }

  // Everything printed so far.
  std::string transcript() {
    std::fflush(stream_);
    long end = std::ftell(stream_);
    std::string text(static_cast<size_t>(end), '\0');
    std::rewind(stream_);
    size_t n = std::fread(text.data(), 1, text.size(), stream_);
    text.resize(n);
    std::fseek(stream_, 0, SEEK_END);
    return text;
  }

 private:
  std::FILE* stream_;
  tevhost::Output out_;
  tevhost::Host host_;
};

// A fresh directory under the tests' work directory, one per test case:
// CTest runs the cases of one program in parallel.
inline std::string fresh_dir(const std::string& name) {
  std::string path = std::string(TEVHOST_TEST_WORK_DIR) + "/" + name;
  if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
    path += std::string("/") + test->test_suite_name() + "." + test->name();
  std::string command = "rm -rf '" + path + "' && mkdir -p '" + path + "'";
  if (std::system(command.c_str()) != 0) return path;
  return path;
}

inline void put_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

}  // namespace hosttest

#endif
