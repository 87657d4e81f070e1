// tevhost-import: converts a part in a STEP, IGES or BREP file to a model
// file of the test host. See README.md beside this file for the options
// and exit statuses.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_ProgressScope.hxx>
#include <OSD.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/failure.h"
#include "common/output_file.h"
#include "common/progress.h"
#include "convert/build.h"
#include "read/reader.h"
#include "read/solids.h"
#include "write/model_writer.h"

namespace tevimport {
namespace {

// The program's name opens every diagnostic line.
constexpr const char* kProgram = "tevhost-import";

// The whole text follows each command-line error and is printed alone for --help.
constexpr const char* kUsage =
    "Usage: tevhost-import [options] FILE\n"
    "Converts the part in FILE (STEP, IGES or BREP, told apart by content) to a\n"
    "model file of the test host, version 2.\n"
    "\n"
    "  -o, --output OUT   write the model file to OUT (default: standard output)\n"
    "  --deflection D     largest distance from a mesh to its surface, in the\n"
    "                     part's units (default: 1/1000 of the part's size)\n"
    "  --quiet            no progress lines\n"
    "  --stats            a line with the counts, the size and the time at the end\n"
    "  --help             this text\n"
    "\n"
    "Exit status: 0 done; 1 bad command line; 2 FILE cannot be read; 3 FILE is\n"
    "not a valid STEP, IGES or BREP file; 4 FILE holds no solid; 5 the model\n"
    "file cannot be written; 6 the geometry kernel failed on the part.\n";

// input stays empty until a positional argument arrives; an empty output means standard output.
struct Options {
  std::string input, output;
  BuildOptions build;
  bool quiet = false, stats = false;
};

// Exits at once with the usage status, so the callers never go on after it.
[[noreturn]] void usage_error(const std::string& why) {
  std::fprintf(stderr, "%s: %s\n%s", kProgram, why.c_str(), kUsage);
  std::exit(static_cast<int>(Status::kUsage));
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // value() takes the next argument and advances i, so the loop skips it; with no argument left
    // it is a usage error.
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage_error(a + " needs a value");
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (a == "-o" || a == "--output") {
      o.output = value();
    } else if (a == "--deflection") {
      const std::string v = value();
      char* end = nullptr;
      o.build.deflection = std::strtod(v.c_str(), &end);
      // Rejects empty text, trailing characters ("0.05mm"), zero, negatives, NaN (!(x > 0) holds
      // for NaN) and anything above 1e9.
      if (end == v.c_str() || *end != '\0' || !(o.build.deflection > 0) || o.build.deflection > 1e9)
        usage_error("--deflection needs a number above 0, not \"" + v + "\"");
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a.size() > 1 && a[0] == '-') {
      usage_error("unknown option " + a);
    } else if (o.input.empty()) {
      o.input = a;
    } else {
      usage_error("one part file at a time (" + o.input + " and " + a + ")");
    }
  }
  if (o.input.empty()) usage_error("no part file given");
  // The same device and inode mean the same file, even under another name or through a link. This
  // is checked only when both files exist.
  struct stat in, out;
  if (!o.output.empty() && stat(o.input.c_str(), &in) == 0 && stat(o.output.c_str(), &out) == 0 &&
      in.st_dev == out.st_dev && in.st_ino == out.st_ino)
    usage_error("the model file " + o.output + " would replace the part file");
  return o;
}

std::string base_name(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "dir/plate.step" gives "plate" and "a.b.c" gives "a.b"; ".hidden" stays whole, since its dot is
// the first character.
std::string stem(const std::string& path) {
  const std::string base = base_name(path);
  const std::size_t dot = base.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

// The kernel's readers talk on standard output. The model file must be
// the only thing there, so standard output is kept for it and the
// descriptor pointed at /dev/null for everyone else.
std::FILE* claim_stdout() {
  // The flush sends anything already buffered for stdout to the real output before the descriptor
  // is swapped.
  std::fflush(stdout);
  const int kept = dup(STDOUT_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  // If either call fails, stdout stays as it is, and the model file shares it with whatever the
  // kernel prints.
  if (kept < 0 || null < 0) return stdout;
  dup2(null, STDOUT_FILENO);
  close(null);
  // The returned stream writes through the kept copy of the original standard output.
  return fdopen(kept, "wb");
}

// The model file on standard output, or in -o's file (see
// write_output_file). Returns its size.
long long write_output(const Part& part, const Options& o, std::FILE* out) {
  // With -o the claimed stream goes unused.
  if (!o.output.empty())
    return write_output_file(o.output, [&](std::FILE* f) { return write_model(part, f); });
  const long long bytes = write_model(part, out);
  // A negative size from write_model means the write failed; errno is read straight after it.
  if (bytes < 0) throw Failure(Status::kUnwritable, std::string("standard output: ") + std::strerror(errno));
  return bytes;
}

// One line: the kernel's messages may hold line breaks.
std::string one_line(std::string s) {
  for (char& c : s) {
    // Every control character becomes a space and trailing spaces are trimmed: "bad\nfile\n" gives
    // "bad file".
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  const std::size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? "" : s.substr(0, end + 1);
}

std::string summary(const Part& part, double seconds, long long bytes) {
  std::size_t points = 0, triangles = 0;
  for (const Surface& s : part.surfaces) points += s.mesh.points.size(), triangles += s.mesh.triangles.size();
  std::size_t holes = 0;
  // Every feature that is not a hole is counted as a solid.
  for (const Feature& f : part.features) holes += f.type == kFeatureHole;
  char line[320];
  std::snprintf(line, sizeof line,
                "%zu surfaces, %zu edges, %zu solids, %zu holes; mesh of %zu points and %zu triangles "
                "(deflection %.3g); %.1f %s written in %.2f s",
                part.surfaces.size(), part.edges.size(), part.features.size() - holes, holes, points,
                triangles, part.mesh_deflection, bytes < 1000000 ? bytes / 1e3 : bytes / 1e6,
                bytes < 1000000 ? "kB" : "MB", seconds);
  return line;
}

int run(const Options& o) {
  // This comes before any reading, so everything the kernel writes to the descriptor goes to
  // /dev/null.
  std::FILE* out = claim_stdout();
  Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_Printer));
  // A crash inside the kernel becomes an exception where its code catches
  // signals; floating-point traps stay off.
  OSD::SetSignal(Standard_False);
  const std::string prefix = std::string(kProgram) + ": " + o.input + ": ";
  Handle(Progress) progress = new Progress(prefix, o.quiet);
  // The one line of a conversion that failed; returns the exit status.
  const auto failed = [&](const Failure& f) {
    progress->finish();
    std::fprintf(stderr, "%s%s\n", prefix.c_str(), one_line(f.what()).c_str());
    std::fflush(stderr);
    return static_cast<int>(f.status());
  };
  const auto note = [&](int n, const char* what) {
    if (n > 0) std::fprintf(stderr, "%snote: %d %s\n", prefix.c_str(), n, what);
  };
  try {
    // Within this try, signals the kernel catches arrive as Standard_Failure exceptions.
    OCC_CATCH_SIGNALS
    Message_ProgressScope root(progress->Start(), nullptr, 100);
    progress->stage("reading");
    // A reader that stalls keeps the main thread: the failure is told
    // from the watch's thread, and the process ends there.
    const auto stalled = [&](const Failure& f) { std::_Exit(failed(f)); };
    const ReadShape read = read_shape(o.input, root.Next(40), stalled);
    progress->stage("finding solids");
    const Solids solids = find_solids(read.shape, root.Next(10));
    Part part;
    part.name = stem(o.input);
    part.source = o.input;
    part.units = read.units;
    BuildNotes notes;
    build_part(solids.solids, o.build, part, notes, *progress, root.Next(45));
    progress->stage("writing");
    const long long bytes = write_output(part, o, out);
    // finish reports whether progress lines were shown; if they were, the summary line closes
    // them.
    const bool shown = progress->finish();
    // The notes are printed only after the model is written, and each only when its count is above
    // zero.
    note(solids.faces_left_out, "faces in no closed shell left out: they bound no solid");
    note(notes.contours_out_of_order,
         "wires whose edges do not chain, written in the order the file holds them");
    note(notes.split_edges, "edges on more than two faces, written again for each further pair");
    note(notes.faces_without_mesh, "faces the mesher could not mesh, written without a mesh");
    note(notes.inner_faces, "faces inside a solid's material left out: no side of them is out of it");
    note(notes.degenerate_faces,
         ("faces the host cannot take left out (the first: " + notes.first_degenerate_face + ")").c_str());
    note(notes.degenerate_edges,
         ("edges the host cannot take left out (the first: " + notes.first_degenerate_edge + ")").c_str());
    note(notes.empty_solids, "solids without faces of their own left out");
    if (shown || o.stats)
      std::fprintf(stderr, "%s%s\n", prefix.c_str(), summary(part, progress->seconds(), bytes).c_str());
    return 0;
  } catch (const Failure& f) {
    return failed(f);
  } catch (const Standard_Failure& f) {
    progress->finish();
    std::fprintf(stderr, "%sthe geometry kernel failed on the part: %s: %s\n", prefix.c_str(),
                 f.DynamicType()->Name(), one_line(f.GetMessageString()).c_str());
    return static_cast<int>(Status::kFailed);
  } catch (const std::exception& e) {
    progress->finish();
    std::fprintf(stderr, "%sthe conversion failed: %s\n", prefix.c_str(), one_line(e.what()).c_str());
    return static_cast<int>(Status::kFailed);
  }
}

}  // namespace
}  // namespace tevimport

int main(int argc, char** argv) { return tevimport::run(tevimport::parse(argc, argv)); }
