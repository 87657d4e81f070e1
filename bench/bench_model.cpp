// Loading model files of the test host: a grid of square faces with
// meshes, of 32 x 32 and 64 x 64 faces. The load is to take time in
// proportion to the file (four times the faces, about four times the
// time), and the flat reader is held against building a tree of the same
// text with a general JSON library (without even reading the model).
#include <benchmark/benchmark.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "model/model_json.h"
#include "ratio.h"

namespace {

// n x n unit squares, each a face with its four edges (shared with its
// neighbours), their polylines, and a mesh of two triangles.
const std::string& grid_text(int n) {
  static std::map<int, std::string> texts;
  std::string& text = texts[n];
  if (!text.empty()) return text;
  tevhost::Model m;
  m.name = "grid";
  m.features.push_back({"", "", 0, 917, {}, {}});
  auto line = [&](double x0, double y0, double x1, double y1) {
    tevhost::Edge e;
    e.curve.from = {x0, y0, 0};
    e.curve.to = {x1, y1, 0};
    e.has_tessellation = true;
    e.tessellation = {e.curve.from, e.curve.to};
    m.edges.push_back(e);
    return static_cast<int>(m.edges.size()) - 1;
  };
  std::vector<int> across, along;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i < n; ++i) across.push_back(line(i, j, i + 1, j));
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j < n; ++j) along.push_back(line(i, j, i, j + 1));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      m.contours.push_back(
          {"", -1, {across[j * n + i], along[(i + 1) * n + j], across[(j + 1) * n + i], along[i * n + j]}});
      tevhost::Surface face;
      face.feature = 0;
      face.contours = {static_cast<int>(m.contours.size()) - 1};
      face.mesh.points = {
          {1.0 * i, 1.0 * j, 0}, {i + 1.0, 1.0 * j, 0}, {i + 1.0, j + 1.0, 0}, {1.0 * i, j + 1.0, 0}};
      face.mesh.triangles = {{0, 1, 2}, {0, 2, 3}};
      m.surfaces.push_back(face);
    }
  tevhost::ModelFault fault;
  m.finish(&fault);
  text = tevhost::model_to_json(m);
  return text;
}

void BM_LoadModel(benchmark::State& state) {
  const std::string& text = grid_text(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    tevhost::Model m;
    std::string error;
    if (!tevhost::load_model_text(text, "grid.json", &m, &error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(m.surfaces.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LoadModel)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_JsonTree(benchmark::State& state) {
  const std::string& text = grid_text(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    nlohmann::json j = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(j.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonTree)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace

TEV_BENCH_RATIO("model load, 4 times the faces", "BM_LoadModel/64", "BM_LoadModel/32");
TEV_BENCH_RATIO("model load against a JSON library's tree of the text", "BM_LoadModel/64", "BM_JsonTree/64");
