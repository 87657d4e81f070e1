// A host in the test's own process, for calling host functions directly:
// its transcript goes to a temporary file the test reads back.
#ifndef TEV_TESTS_HOST_IN_PROCESS_H
#define TEV_TESTS_HOST_IN_PROCESS_H

#include <cstdio>
#include <string>

#include "api/host.h"
#include "user/session.h"
#include "view/output.h"

namespace hosttest {

class InProcessHost {
 public:
  InProcessHost() : stream_(std::tmpfile()), out_(stream_), host_(out_) {}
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

}  // namespace hosttest

#endif
