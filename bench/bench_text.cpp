// The formatter against snprintf, and the string conversions against one
// whole-string iconv call, on the same texts in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <string>
#include <vector>

#include "ratio.h"
#include "tev/tev_text.h"

namespace {

// The handshake's text directory format.
constexpr const char* kDirectoryFormat = "%s%ctext%c%s";
constexpr const char* kBase = "/opt/vorn/plugins/sample";
constexpr const char* kNumericFormat = "%d %f %e";

void BM_TevSprintfDirectory(benchmark::State& state) {
  lang_set(0);
  char dest[264];
  for (auto _ : state) {
    tev_sprintf(dest, kDirectoryFormat, kBase, '\\', '\\', "usascii");
    benchmark::DoNotOptimize(dest);
  }
}
BENCHMARK(BM_TevSprintfDirectory);

void BM_SnprintfDirectory(benchmark::State& state) {
  char dest[264];
  for (auto _ : state) {
    std::snprintf(dest, sizeof dest, kDirectoryFormat, kBase, '\\', '\\', "usascii");
    benchmark::DoNotOptimize(dest);
  }
}
BENCHMARK(BM_SnprintfDirectory);

void BM_TevSprintfNumeric(benchmark::State& state) {
  lang_set(0);
  char dest[128];
  for (auto _ : state) {
    tev_sprintf(dest, kNumericFormat, 42, 3.14159, 12345.678);
    benchmark::DoNotOptimize(dest);
  }
}
BENCHMARK(BM_TevSprintfNumeric);

void BM_SnprintfNumeric(benchmark::State& state) {
  char dest[128];
  for (auto _ : state) {
    std::snprintf(dest, sizeof dest, kNumericFormat, 42, 3.14159, 12345.678);
    benchmark::DoNotOptimize(dest);
  }
}
BENCHMARK(BM_SnprintfNumeric);

// 1 KiB of narrow text: CP1252 for language 0, EUC-JP for language 1.
std::string narrow_text(int language) {
  const char* piece = language == 1 ? "Vorn \xA4\xA2\xA4\xA4\xB0\xA1 \x8E\xB1 text " : "Vorn caf\xE9 na\xEFve text ";
  std::string text;
  while (text.size() + std::strlen(piece) <= 1024) text += piece;
  text.resize(1024, 'x');
  return text;
}

const char* iconv_name(int language) { return language == 1 ? "EUC-JP" : "CP1252"; }

void BM_Strtows(benchmark::State& state) {
  int language = static_cast<int>(state.range(0));
  lang_set(language);
  std::string text = narrow_text(language);
  std::vector<TevWchar> wide(text.size() + 1);
  for (auto _ : state) {
    strtows(wide.data(), text.c_str());
    benchmark::DoNotOptimize(wide.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Strtows)->Arg(0)->Arg(1);

void BM_IconvToWide(benchmark::State& state) {
  int language = static_cast<int>(state.range(0));
  std::string text = narrow_text(language);
  std::vector<TevWchar> wide(text.size() + 1);
  iconv_t cd = iconv_open("UTF-16LE", iconv_name(language));
  for (auto _ : state) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = text.data();
    size_t in_left = text.size() + 1;
    char* out = reinterpret_cast<char*>(wide.data());
    size_t out_left = wide.size() * sizeof(TevWchar);
    iconv(cd, &in, &in_left, &out, &out_left);
    benchmark::DoNotOptimize(wide.data());
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_IconvToWide)->Arg(0)->Arg(1);

std::vector<TevWchar> wide_text(int language) {
  lang_set(language);
  std::string text = narrow_text(language);
  std::vector<TevWchar> wide(text.size() + 1);
  strtows(wide.data(), text.c_str());
  wide.resize(static_cast<size_t>(wstrlen(wide.data())) + 1);
  return wide;
}

void BM_Wstostr(benchmark::State& state) {
  int language = static_cast<int>(state.range(0));
  std::vector<TevWchar> wide = wide_text(language);
  std::vector<char> narrow(3 * wide.size() + 1);
  for (auto _ : state) {
    wstostr(narrow.data(), wide.data());
    benchmark::DoNotOptimize(narrow.data());
  }
}
BENCHMARK(BM_Wstostr)->Arg(0)->Arg(1);

void BM_IconvToNarrow(benchmark::State& state) {
  int language = static_cast<int>(state.range(0));
  std::vector<TevWchar> wide = wide_text(language);
  std::vector<char> narrow(3 * wide.size() + 1);
  iconv_t cd = iconv_open(iconv_name(language), "UTF-16LE");
  for (auto _ : state) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = reinterpret_cast<char*>(wide.data());
    size_t in_left = wide.size() * sizeof(TevWchar);
    char* out = narrow.data();
    size_t out_left = narrow.size();
    iconv(cd, &in, &in_left, &out, &out_left);
    benchmark::DoNotOptimize(narrow.data());
  }
  iconv_close(cd);
}
BENCHMARK(BM_IconvToNarrow)->Arg(0)->Arg(1);

TEV_BENCH_RATIO("tev_sprintf \"%s%ctext%c%s\" (directories) / snprintf", "BM_TevSprintfDirectory",
                "BM_SnprintfDirectory", 1.0);
TEV_BENCH_RATIO("tev_sprintf \"%d %f %e\" / snprintf", "BM_TevSprintfNumeric", "BM_SnprintfNumeric", 1.4);
TEV_BENCH_RATIO("strtows 1 KiB, single-byte language / one whole-string iconv call", "BM_Strtows/0",
                "BM_IconvToWide/0", 0.5);
TEV_BENCH_RATIO("wstostr 1 KiB, single-byte language / one whole-string iconv call", "BM_Wstostr/0",
                "BM_IconvToNarrow/0", 0.5);
TEV_BENCH_RATIO("strtows 1 KiB, language 1 / one whole-string iconv call", "BM_Strtows/1", "BM_IconvToWide/1",
                1.0);
TEV_BENCH_RATIO("wstostr 1 KiB, language 1 / one whole-string iconv call", "BM_Wstostr/1",
                "BM_IconvToNarrow/1", 1.0);

}  // namespace
