// Loading model files of the test host: a grid of square faces with
// meshes, of 32 x 32 and 64 x 64 faces. The load is to take time in
// proportion to the file (four times the faces, about four times the
// time), and the flat reader is held against building a tree of the same
// text with a general JSON library (without even reading the model).
#include <benchmark/benchmark.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "model/model_json.h"
#include "ratio.h"
#include "tests/host/grid_model.h"

namespace {

// The grid of n x n faces as a model file.
const std::string& grid_text(int n) {
  static std::map<int, std::string> texts;
  std::string& text = texts[n];
  if (text.empty()) {
    bool ok = false;
    text = tevhost::model_to_json(hosttest::grid_model(n, true, &ok));
  }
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
