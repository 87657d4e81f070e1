// The baseline of the -ex3 scaling rows: the text of a DXF drawing as the
// sample wrote it (opening its file again for every record), written
// again with the file held open for the whole drawing, record by record.
//
//   write_held_open DRAWING OUT ROUNDS
//
// Prints the number of records and the best time of the rounds, in
// seconds, on one line.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s DRAWING OUT ROUNDS\n", argv[0]);
    return 64;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The pieces: the head, one record per edge (each starts with the group
  // "  0" and LINE or ARC), and the tail.
  std::vector<size_t> starts = {0};
  for (size_t at = 0; (at = text.find("\n  0\n", at)) != std::string::npos; ++at) {
    const size_t kind = at + 5;
    if (text.compare(kind, 5, "LINE\n") == 0 || text.compare(kind, 4, "ARC\n") == 0) starts.push_back(at + 1);
  }
  const size_t records = starts.size() - 1;
  const size_t tail = text.rfind("\n  0\nENDSEC");
  if (records == 0 || tail == std::string::npos) {
    std::fprintf(stderr, "%s: no records in %s\n", argv[0], argv[1]);
    return 1;
  }
  starts.push_back(tail + 1);
  starts.push_back(text.size());
  double best = 1e30;
  for (int round = 0; round < std::atoi(argv[3]); ++round) {
    const auto begin = std::chrono::steady_clock::now();
    std::FILE* out = std::fopen(argv[2], "w");
    if (out == nullptr) return 1;
    for (size_t i = 0; i + 1 < starts.size(); ++i)
      std::fwrite(text.data() + starts[i], 1, starts[i + 1] - starts[i], out);
    if (std::fclose(out) != 0) return 1;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
    if (took.count() < best) best = took.count();
  }
  std::printf("%zu %.9f\n", records, best);
  return 0;
}
