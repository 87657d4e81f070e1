/*
 * Masks the machine-specific absolute paths of a run's transcript and then either records it or
 * compares it with an expected one. masked_transcript replaces the options' paths with fixed tags.
 * settle_transcript writes that masked text to the record file or diffs it against the expect
 * file. Either way, a recording made on one machine can be compared on another.
 */
#include "run/transcript.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "base/exit_status.h"
#include "base/text_file.h"
#include "base/text_util.h"
#include "base/unified_diff.h"
#include "run/file_paths.h"

namespace tevhost {

namespace {

// The search resumes just past the inserted text, so a replacement that contains `from` is not
// replaced again and the loop cannot run forever.
void replace_all(std::string* text, const std::string& from, const std::string& to) {
  for (size_t at = text->find(from); at != std::string::npos; at = text->find(from, at + to.size()))
    text->replace(at, from.size(), to);
}

}  // namespace

std::string masked_transcript(std::string text, const Options& options) {
  // The longest first, so that a path inside another is not cut in two.
  std::pair<std::string, const char*> paths[] = {{options.base_directory, "<base>"},
                                                 {options.model_file, "<model>"},
                                                 {options.svg_file, "<svg>"},
                                                 {options.html_file, "<html>"},
                                                 {options.stubs_file, "<stubs>"}};
  // Longest first matters when the base directory is a prefix of another path, as with "/w" and
  // "/w/m.txt". Masking "/w" first would leave "<base>/m.txt", and the model path would no longer
  // be found.
  std::sort(std::begin(paths), std::end(paths),
            [](const auto& x, const auto& y) { return x.first.size() > y.first.size(); });
  for (const auto& [path, mask] : paths)
    if (path.size() > 1 && path[0] == '/') replace_all(&text, path, mask);
  return text;
}

int settle_transcript(const std::string& text, const Options& options) {
  const std::string masked = masked_transcript(text, options);
  // A record file wins over an expect file; with neither, the transcript is left as it is and the
  // run succeeds.
  if (!options.record_file.empty()) {
    std::ofstream out(start_path(options, options.record_file), std::ios::binary | std::ios::trunc);
    out << masked;
    // Closing flushes the stream, so the failure check after it covers the open, the write and the
    // flush together.
    out.close();
    if (!out) {
      std::fprintf(stderr, "tevhost: cannot write the transcript to %s\n",
                   quoted(options.record_file).c_str());
      return kExitCannotWrite;
    }
    std::fprintf(stderr, "tevhost: recorded the transcript in %s\n", quoted(options.record_file).c_str());
    return kExitOk;
  }
  if (options.expect_file.empty()) return kExitOk;
  std::string expected, why;
  if (!read_text_file(start_path(options, options.expect_file), &expected, &why)) {
    std::fprintf(stderr, "tevhost: cannot read the expected transcript %s\n", why.c_str());
    return kExitBadInput;
  }
  std::string diff = unified_diff(expected, masked, options.expect_file, "this run");
  // An empty diff means the masked text matches the expected file exactly.
  if (diff.empty()) return kExitOk;
  std::fprintf(stderr, "tevhost: the transcript differs from %s:\n%s", quoted(options.expect_file).c_str(),
               diff.c_str());
  return kExitTranscriptDiffers;
}

}  // namespace tevhost
