// Loading model files of the test host: the 10,000-edge polygon of the
// scaling rows (a plane face bounded by a polygon of line edges) and grids
// of square faces with meshes, of 32 x 32 and 64 x 64 faces. The load is
// to take time in proportion to the file (four times the faces, about four
// times the time), and the whole load (reading, building and checking the
// model) is held against RapidJSON's parse of the same text into its
// document, with numbers read exactly as the host reads them. The host's
// own reader alone is shown beside it: what the load's reading costs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <rapidjson/document.h>
#include <string>

#include "model/json_tree.h"
#include "model/model_json.h"
#include "ratio.h"
#include "tests/host/grid_model.h"

namespace {

// A plane face whose one contour is a polygon of n line edges.
tevhost::Model polygon_model(int n) {
  tevhost::Model m;
  m.name = "polygon of " + std::to_string(n) + " edges";
  m.features.push_back({"", "plate", 0, 917, {}, {}});
  tevhost::Contour contour;
  for (int i = 0; i < n; ++i) {
    auto corner = [&](int k) {
      const double a = 2 * tevhost::kPi * (k % n) / n;
      return tevhost::Vec3{100.0 * std::cos(a), 100.0 * std::sin(a), 0.0};
    };
    tevhost::Edge e;
    e.curve.from = corner(i);
    e.curve.to = corner(i + 1);
    m.edges.push_back(e);
    contour.edges.push_back(i);
  }
  m.contours.push_back(contour);
  tevhost::Surface s;
  s.feature = 0;
  s.label = "face";
  s.contours.push_back(0);
  m.surfaces.push_back(s);
  tevhost::ModelFault fault;
  if (!m.finish(&fault)) std::abort();
  return m;
}

// The model file of a grid of n x n faces, or (for n of 1000 and more) of
// the polygon of n edges.
const std::string& model_text(int n) {
  static std::map<int, std::string> texts;
  std::string& text = texts[n];
  if (text.empty()) {
    bool ok = false;
    text = tevhost::model_to_json(n >= 1000 ? polygon_model(n) : hosttest::grid_model(n, true, &ok));
  }
  return text;
}

void BM_LoadModel(benchmark::State& state) {
  const std::string& text = model_text(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    tevhost::Model m;
    std::string error;
    if (!tevhost::load_model_text(text, "model.json", &m, &error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(m.surfaces.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LoadModel)->Arg(10000)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_ReadJson(benchmark::State& state) {
  const std::string& text = model_text(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    tevhost::JsonTree tree;
    if (!tree.parse(text)) state.SkipWithError("not JSON");
    benchmark::DoNotOptimize(tree.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadJson)->Arg(10000)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_RapidJson(benchmark::State& state) {
  const std::string& text = model_text(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
    if (document.HasParseError()) state.SkipWithError("not JSON");
    benchmark::DoNotOptimize(document.IsObject());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RapidJson)->Arg(10000)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace

TEV_BENCH_RATIO("model load, 4 times the faces", "BM_LoadModel/64", "BM_LoadModel/32");
TEV_BENCH_RATIO("model load, 10,000 edges / RapidJSON's parse of the same text into its document",
                "BM_LoadModel/10000", "BM_RapidJson/10000", 1.0);
TEV_BENCH_RATIO("the host's JSON reader alone, 10,000 edges / RapidJSON's parse", "BM_ReadJson/10000",
                "BM_RapidJson/10000");
TEV_BENCH_RATIO("the host's JSON reader alone, 64 x 64 faces / RapidJSON's parse", "BM_ReadJson/64",
                "BM_RapidJson/64");
