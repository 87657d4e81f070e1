/*
 * Recognises a part file's format from its first bytes and reads those bytes from disk. format_of
 * tests text signatures after skipping a byte order mark and leading whitespace, then falls back
 * to the IGES record layout on the untouched head. read_head supplies that head and turns an
 * unreadable, missing, directory or empty file into a Failure before any format test.
 * iges_is_complete is a separate check on the file's last record, which a head of a few hundred
 * bytes cannot show.
 */
#include "read/format.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/failure.h"

namespace tevimport {

namespace {

// Large enough for every signature tested here and for one whole 80-column IGES record with its
// line end.
constexpr std::size_t kHeadSize = 512;

std::string_view skip_space(std::string_view s) {
  if (s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);  // a byte order mark
  while (!s.empty() && (s[0] == ' ' || s[0] == '\t' || s[0] == '\r' || s[0] == '\n')) s.remove_prefix(1);
  return s;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// An IGES file is made of 80-column records; column 73 holds the letter of
// the section ("S" for the start section that opens the file, "G" when it
// has none) and columns 74 to 80 the record's number.
bool is_iges(std::string_view head) {
  const std::size_t end = head.find_first_of("\r\n");
  if (end == std::string_view::npos || end < 80) return false;
  const std::string_view record = head.substr(0, end);
  // Exactly 80 columns: an 81-column first line passes the check above but fails here; record[72]
  // is column 73.
  if (record.size() != 80 || (record[72] != 'S' && record[72] != 'G')) return false;
  // Columns 74 to 80 may hold only digits and blanks, with at least one digit, so seven blanks are
  // rejected.
  bool digit = false;
  for (char c : record.substr(73)) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c != ' ') {
      return false;
    }
  }
  return digit;
}

}  // namespace

Format format_of(std::string_view head) {
  const std::string_view s = skip_space(head);
  if (starts_with(s, "ISO-10303-21;")) return Format::kStep;
  if (starts_with(s, "DBRep_DrawableShape") || starts_with(s, "CASCADE Topology V")) return Format::kBrep;
  if (starts_with(s, "Open CASCADE Topology V")) return Format::kBinaryBrep;
  // Given the raw head, not the skipped one, so columns are counted from the file's first byte.
  if (is_iges(head)) return Format::kIges;
  return Format::kUnknown;
}

// kUnknown breaks out to the final return, which also covers any value outside the enum.
const char* format_name(Format format) {
  switch (format) {
    case Format::kStep:
      return "STEP";
    case Format::kIges:
      return "IGES";
    case Format::kBrep:
      return "BREP";
    case Format::kBinaryBrep:
      return "binary BREP";
    case Format::kUnknown:
      break;
  }
  return "unknown";
}

// Reads at most the last kHeadSize bytes; a file that cannot be opened counts as incomplete.
bool iges_is_complete(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!f) return false;
  std::string tail(kHeadSize, '\0');
  std::fseek(f.get(), 0, SEEK_END);
  const long size = std::ftell(f.get());
  std::fseek(f.get(), size > static_cast<long>(tail.size()) ? size - static_cast<long>(tail.size()) : 0,
             SEEK_SET);
  tail.resize(std::fread(tail.data(), 1, tail.size(), f.get()));
  std::string_view s = tail;
  // Trailing line ends, blanks and NUL padding are dropped so that the last record is the last
  // non-empty line.
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '\0'))
    s.remove_suffix(1);
  const std::size_t start = s.find_last_of("\r\n");
  const std::string_view last = start == std::string_view::npos ? s : s.substr(start + 1);
  // A last line shorter than 73 characters has no column 73 and fails.
  return last.size() >= 73 && last[72] == 'T';
}

// stat comes first so that a directory gets its own message rather than whatever fopen or fread
// would report.
std::string read_head(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) throw Failure(Status::kUnreadable, std::strerror(errno));
  if (S_ISDIR(st.st_mode)) throw Failure(Status::kUnreadable, "is a directory, not a part file");
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!f) throw Failure(Status::kUnreadable, std::strerror(errno));
  std::string head(kHeadSize, '\0');
  // Shrunk to the bytes actually read, so a file shorter than kHeadSize gives a shorter head.
  head.resize(std::fread(head.data(), 1, head.size(), f.get()));
  if (std::ferror(f.get())) throw Failure(Status::kUnreadable, std::strerror(errno));
  // An empty file could be read but holds nothing, so it is kNotAModel rather than kUnreadable.
  if (head.empty()) throw Failure(Status::kNotAModel, "the file is empty");
  return head;
}

}  // namespace tevimport
