// A fresh empty directory for one test, and reading and writing whole
// files in it. The directory is removed when the test is done; when the
// test failed it is kept and named, for a look at what it left.
#ifndef TEV_TESTS_SUPPORT_TEMP_DIR_H
#define TEV_TESTS_SUPPORT_TEMP_DIR_H

#include <string>
#include <string_view>

namespace tevtest {

class TempDir {
 public:
  // Made under the system's temporary directory, its name starting with
  // the prefix; unique, so that tests running at once never share one.
  explicit TempDir(std::string_view prefix = "tevkit");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // A path inside: path() + "/" + name.
  std::string operator/(std::string_view name) const;
  // Makes a directory inside (and those above it).
  void make(std::string_view relative) const;

 private:
  std::string path_;
};

void write_file(const std::string& path, std::string_view text);
// The whole file; empty when it cannot be read.
std::string read_file(const std::string& path);

}  // namespace tevtest

#endif
