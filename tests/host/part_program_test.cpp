// --model with a part file: which files go to the part converter, and
// what the host makes of the converter's words and ends. The converter
// here is a script of the test's own, named by TEVHOST_IMPORT; the real
// one runs in the end-to-end test (part_e2e.py).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "paths.h"
#include "support/run_host.h"
#include "support/temp_dir.h"

using hosttest::plugin_path;
using tevtest::run_host;

namespace {

// TEVHOST_IMPORT set for the life of the object.
class Converter {
 public:
  explicit Converter(const std::string& path) { setenv("TEVHOST_IMPORT", path.c_str(), 1); }
  ~Converter() { unsetenv("TEVHOST_IMPORT"); }
};

// A converter script that does what the body says ($1 is the part).
std::string script(const tevtest::TempDir& dir, const std::string& name, const std::string& body) {
  const std::string path = dir / name;
  tevtest::write_file(path, "#!/bin/sh\n" + body + "\n");
  chmod(path.c_str(), 0755);
  return path;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  for (size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
  }
  return out;
}

TEST(HostPartFile, TheConvertersWordsComeThroughAsTheHostsAndItsModelIsLoaded) {
  tevtest::TempDir dir("part_progress");
  const std::string model = hosttest::source_dir() + "/models/square_plate.json";
  Converter c(script(dir, "convert",
                     "echo \"tevhost-import: $1: meshing (50%, 1 s)\" >&2\n"
                     "echo \"tevhost-import: $1: note: 1 face inside the material left out\" >&2\n"
                     "cat '" +
                         model + "'"));
  const std::string part = dir / "bracket.step";
  tevtest::write_file(part, "ISO-10303-21;\n");
  tevtest::ChildResult r = run_host({"--model", part, plugin_path("raw_plugin")});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(lines_of(r.err), (std::vector<std::string>{
                                 "tevhost: " + part + ": meshing (50%, 1 s)",
                                 "tevhost: " + part + ": note: 1 face inside the material left out",
                             }));
  EXPECT_NE(r.out.find("host: the current model is \"square plate\": 2 features, 7 surfaces, 14 edges\n"),
            std::string::npos)
      << r.out;
}

TEST(HostPartFile, AConverterThatFailsStopsTheHostWithOneLineNamingThePart) {
  tevtest::TempDir dir("part_failures");
  const std::string part = dir / "part.igs";
  tevtest::write_file(part, "not a part\n");
  struct Case {
    const char* what;
    std::string converter;
    std::string says;  // the one line on standard error
  };
  const Case cases[] = {
      {"its own message",
       script(dir, "says", "echo \"tevhost-import: $1: not a STEP, IGES or BREP file\" >&2; exit 3"),
       "tevhost: " + part + ": not a STEP, IGES or BREP file"},
      {"no converter", dir / "missing",
       "tevhost: " + part + ": cannot convert the part: the part converter \"" + dir / "missing" +
           "\" is not there (it is built beside tevhost; TEVHOST_IMPORT may name another)"},
      {"silent failure", script(dir, "silent", "exit 6"),
       "tevhost: " + part + ": the part converter \"" + dir / "silent" + "\" failed with exit status 6"},
      {"killed", script(dir, "killed", "kill -9 $$"),
       "tevhost: " + part + ": the part converter \"" + dir / "killed" + "\" ended by signal 9 (SIGKILL)"},
      {"no model", script(dir, "empty", "exit 0"),
       "tevhost: " + part + ": the part converter \"" + dir / "empty" + "\" wrote no model"},
      {"a broken model", script(dir, "broken", "echo '{\"features\": ['"),
       "tevhost: " + part + " (as converted): line 2, column 1: not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Converter converter(c.converter);
    tevtest::ChildResult r = run_host({"--model", part, plugin_path("raw_plugin")});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exit_code, 4);
    std::vector<std::string> lines = lines_of(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_EQ(lines[0].substr(0, c.says.size()), c.says);
    EXPECT_EQ(r.out.find("start-up"), std::string::npos) << "nothing may be started: " << r.out;
  }
}

// A file named *.json, or one whose text starts with "{", is a model
// file; any other goes to the converter.
TEST(HostPartFile, ModelFilesAreToldFromPartsByNameOrFirstCharacter) {
  tevtest::TempDir dir("part_or_model");
  // The converter says which part it got, and fails.
  Converter c(script(dir, "convert", "echo \"tevhost-import: $1: converted\" >&2; exit 3"));
  const std::string model = tevtest::read_file(hosttest::source_dir() + "/models/square_plate.json");
  struct Case {
    const char* name;
    std::string text;
    bool part;
  };
  const Case cases[] = {
      {"plate.txt", "\xEF\xBB\xBF \n" + model, false},
      {"plate", model, false},
      {"broken.JSON", "features: none", false},
      {"plate.step", "ISO-10303-21;", true},
      {"plate", "ISO-10303-21;", true},
      {"-plate.brep", "DBRep_DrawableShape", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.name) + (k.part ? " as a part" : " as a model file"));
    tevtest::write_file(dir / k.name, k.text);
    tevtest::ChildResult r = run_host({"--model", k.name, plugin_path("raw_plugin")}, dir.path());
    ASSERT_TRUE(r.exited);
    const bool converted = r.err.find(": converted") != std::string::npos;
    EXPECT_EQ(converted, k.part) << r.err;
    if (k.part) {
      // A name like an option reaches the converter as a path.
      const std::string name = k.name[0] == '-' ? std::string("./") + k.name : k.name;
      EXPECT_EQ(r.err, "tevhost: " + name + ": converted\n");
    }
  }
}

}  // namespace
