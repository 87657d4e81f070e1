// The formatter against snprintf, and the string conversions against what
// the machine can do: a plain loop through a table of the same code page
// (the limit any conversion has to work to), with one whole-string iconv
// call beside it as context, on the same texts in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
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
    // Under language 0 with '\\' for both separators, the result is the base, a backslash, text, a
    // backslash and usascii; it fits easily in the 264 bytes of dest, since tev_sprintf is given
    // no size.
    tev_sprintf(dest, kDirectoryFormat, kBase, '\\', '\\', "usascii");
    benchmark::DoNotOptimize(dest);
  }
}
BENCHMARK(BM_TevSprintfDirectory);

// The baseline formats the same arguments with the same format, so only the formatter differs
// between the two rows; sizeof dest bounds its write.
void BM_SnprintfDirectory(benchmark::State& state) {
  char dest[264];
  for (auto _ : state) {
    std::snprintf(dest, sizeof dest, kDirectoryFormat, kBase, '\\', '\\', "usascii");
    benchmark::DoNotOptimize(dest);
  }
}
BENCHMARK(BM_SnprintfDirectory);

void BM_TevSprintfNumeric(benchmark::State& state) {
  // lang_set(0) is called before timing so that every round formats under the same language as the
  // directory row.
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

// The floor of the numeric row: the formatter hands each floating
// conversion to sprintf on its own (and writes the integer itself), so
// any formatter bound by that rule makes two sprintf calls here where the
// baseline makes one.
void BM_SeparateSnprintfNumericFloor(benchmark::State& state) {
  char dest[128];
  for (auto _ : state) {
    // Passing value through DoNotOptimize keeps the compiler from folding the digit loop into the
    // constant digits of 42.
    int value = 42;
    benchmark::DoNotOptimize(value);
    char digits[12];
    // Digits are written backwards from the end of the 12-byte buffer: 42 stores '2' and then '4',
    // leaving p two bytes before the end, so n is 2.
    char* p = digits + sizeof digits;
    do {
      *--p = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    size_t n = static_cast<size_t>(digits + sizeof digits - p);
    std::memcpy(dest, p, n);
    dest[n++] = ' ';
    // snprintf returns the length it wrote, so "3.141590" (8 characters) moves n from 3 to 11
    // before the second space and the %e text.
    n += static_cast<size_t>(std::snprintf(dest + n, sizeof dest - n, "%f", 3.14159));
    dest[n++] = ' ';
    std::snprintf(dest + n, sizeof dest - n, "%e", 12345.678);
    benchmark::DoNotOptimize(dest);
  }
}
BENCHMARK(BM_SeparateSnprintfNumericFloor);

// 1 KiB of narrow text: CP1252 for language 0, EUC-JP for language 1.
std::string narrow_text(int language) {
  const char* piece = language == 1 ? "Vorn \xA4\xA2\xA4\xA4\xB0\xA1 \x8E\xB1 text " : "Vorn caf\xE9 na\xEFve text ";
  std::string text;
  while (text.size() + std::strlen(piece) <= 1024) text += piece;
  // Only whole pieces are appended, so no multibyte pair is cut; padding with 'x' then makes both
  // languages exactly 1024 bytes.
  text.resize(1024, 'x');
  return text;
}

// These are the iconv names of the code pages the two languages use in narrow_text.
const char* iconv_name(int language) { return language == 1 ? "EUC-JP" : "CP1252"; }

void BM_Strtows(benchmark::State& state) {
  int language = static_cast<int>(state.range(0));
  lang_set(language);
  std::string text = narrow_text(language);
  // One unit per byte plus a terminator is enough, since a two-byte pair only ever yields one
  // unit.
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
    // Calling iconv with all null arguments returns cd to its initial shift state, so every round
    // starts alike.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = text.data();
    // The size plus one also feeds the terminating zero through, as strtows also writes its
    // terminator.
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
  // The vector is shrunk to the converted units plus the terminator, so the narrow rows convert
  // only real units and none of the unused tail.
  wide.resize(static_cast<size_t>(wstrlen(wide.data())) + 1);
  return wide;
}

void BM_Wstostr(benchmark::State& state) {
  int language = static_cast<int>(state.range(0));
  std::vector<TevWchar> wide = wide_text(language);
  // Three bytes per unit plus one leaves room for every conversion timed here; the table loop
  // writes at most two bytes per unit.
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
    // wide.size() includes the terminating unit, so iconv also writes the narrow terminator.
    size_t in_left = wide.size() * sizeof(TevWchar);
    char* out = narrow.data();
    size_t out_left = narrow.size();
    iconv(cd, &in, &in_left, &out, &out_left);
    benchmark::DoNotOptimize(narrow.data());
  }
  iconv_close(cd);
}
BENCHMARK(BM_IconvToNarrow)->Arg(0)->Arg(1);

// The plain loops: every table made once, through iconv, for the same code
// page; then nothing but a lookup and a store per character.
struct PlainTables {
  TevWchar single_to_wide[256] = {};  // CP1252 byte -> unit
  char single_to_narrow[256] = {};    // unit below 256 -> CP1252 byte ('?' where it has none)
  TevWchar jis[94][94] = {};          // EUC-JP pair -> unit
  TevWchar kana[64] = {};             // 0x8E and a byte from 0xA1 -> unit
  std::vector<uint16_t> euc;          // unit -> EUC-JP bytes, packed (0: none)
};

// Converts one character of n bytes into a single UTF-16 unit. It gives 0 when iconv fails or when
// out_left did not drop from 4 to exactly 2, that is, when the output was not one unit.
TevWchar iconv_unit(iconv_t cd, const char* bytes, size_t n) {
  char16_t unit[2] = {};
  char* in = const_cast<char*>(bytes);
  char* out = reinterpret_cast<char*>(unit);
  size_t in_left = n, out_left = sizeof unit;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  return iconv(cd, &in, &in_left, &out, &out_left) == static_cast<size_t>(-1) || out_left != 2 ? 0 : unit[0];
}

const PlainTables& plain_tables() {
  // The tables are built once, on first use, through a static pointer and never freed, so every
  // benchmark and every round shares them.
  static const PlainTables* tables = [] {
    auto* t = new PlainTables;
    iconv_t cp1252 = iconv_open("UTF-16LE", "CP1252");
    iconv_t euc = iconv_open("UTF-16LE", "EUC-JP");
    // The '?' fill makes any unit below 256 that no CP1252 byte produces narrow to '?'.
    std::memset(t->single_to_narrow, '?', sizeof t->single_to_narrow);
    // Byte 0 is skipped so that it stays 0 in both tables and keeps acting as the terminator.
    for (int b = 1; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      t->single_to_wide[b] = iconv_unit(cp1252, &byte, 1);
      // Only units below 256 fit the reverse table; if two bytes gave the same unit, the later
      // byte would win.
      if (t->single_to_wide[b] != 0 && t->single_to_wide[b] < 256) t->single_to_narrow[t->single_to_wide[b]] = byte;
    }
    // euc is indexed by unit over its whole 16-bit range; units below 0x80 map to themselves, as
    // single bytes.
    t->euc.assign(65536, 0);
    for (int b = 1; b < 0x80; ++b) t->euc[static_cast<size_t>(b)] = static_cast<uint16_t>(b);
    // The 63 kana bytes run from 0xA1 to 0xDF; each unit is packed with 0x8E as the high byte.
    for (int k = 0; k < 63; ++k) {
      const char pair[2] = {'\x8E', static_cast<char>(0xA1 + k)};
      t->kana[k] = iconv_unit(euc, pair, 2);
      if (t->kana[k] != 0) t->euc[t->kana[k]] = static_cast<uint16_t>(0x8E00 | (0xA1 + k));
    }
    for (int row = 0; row < 94; ++row)
      for (int cell = 0; cell < 94; ++cell) {
        const char pair[2] = {static_cast<char>(0xA1 + row), static_cast<char>(0xA1 + cell)};
        const TevWchar u = t->jis[row][cell] = iconv_unit(euc, pair, 2);
        // The first encoding found for a unit is kept, so kana entries and earlier pairs win over
        // later ones; row 0, cell 0 packs as 0xA1 << 8 | 0xA1 = 0xA1A1.
        if (u != 0 && t->euc[u] == 0) t->euc[u] = static_cast<uint16_t>((0xA1 + row) << 8 | (0xA1 + cell));
      }
    iconv_close(cp1252);
    iconv_close(euc);
    return t;
  }();
  return *tables;
}

// The plain loop to wide: a lookup per byte (per pair in EUC-JP).
void table_to_wide(int language, const PlainTables& t, const char* text, TevWchar* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  if (language == 1) {
    // A byte below 0x80 passes through; 0x8E takes the following byte as a kana index; any other
    // byte begins a pair whose two bytes give the row and cell counted from 0xA1.
    while (*p != 0) {
      if (*p < 0x80) {
        *out++ = *p++;
      } else if (*p == 0x8E) {
        *out++ = t.kana[(p[1] - 0xA1) & 63];
        p += 2;
      } else {
        *out++ = t.jis[(p[0] - 0xA1) % 94][(p[1] - 0xA1) % 94];
        p += 2;
      }
    }
  } else {
    while (*p != 0) *out++ = t.single_to_wide[*p++];
  }
  *out = 0;
}

void BM_TableToWide(benchmark::State& state) {
  const int language = static_cast<int>(state.range(0));
  const PlainTables& t = plain_tables();
  std::string text = narrow_text(language);
  std::vector<TevWchar> wide(text.size() + 1);
  table_to_wide(language, t, text.c_str(), wide.data());
  // The loop's output is checked against strtows first. A row marked with an error is dropped by
  // the reporter, so ratios against it print (not run) instead of timing a loop that converts
  // differently; the u16string compare stops at the first zero unit.
  if (std::u16string(wide.data()) != std::u16string(wide_text(language).data()))
    state.SkipWithError("the plain loop converts otherwise than strtows");
  for (auto _ : state) {
    table_to_wide(language, t, text.c_str(), wide.data());
    benchmark::DoNotOptimize(wide.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TableToWide)->Arg(0)->Arg(1);

// The plain loop to narrow: a lookup and one or two stores per unit.
void table_to_narrow(int language, const PlainTables& t, const TevWchar* u, char* out) {
  if (language == 1) {
    for (; *u != 0; ++u) {
      const uint16_t v = t.euc[*u];
      // Values below 0x100 are one byte, and a unit with no encoding (0) is written as a space;
      // otherwise the high byte goes first, so 0xA1A1 writes 0xA1 and then 0xA1.
      if (v < 0x100) {
        *out++ = static_cast<char>(v != 0 ? v : ' ');
      } else {
        out[0] = static_cast<char>(v >> 8);
        out[1] = static_cast<char>(v);
        out += 2;
      }
    }
  } else {
    // Units of 256 and above have no slot in the table and become '?', the same as unmapped units
    // below 256.
    for (; *u != 0; ++u) *out++ = *u < 256 ? t.single_to_narrow[*u] : '?';
  }
  *out = 0;
}

void BM_TableToNarrow(benchmark::State& state) {
  const int language = static_cast<int>(state.range(0));
  const PlainTables& t = plain_tables();
  std::vector<TevWchar> wide = wide_text(language);
  std::vector<char> narrow(3 * wide.size() + 1);
  table_to_narrow(language, t, wide.data(), narrow.data());
  // The round trip must give back the original 1 KiB text exactly, or the row is marked as an
  // error.
  if (std::string(narrow.data()) != narrow_text(language))
    state.SkipWithError("the plain loop converts otherwise than wstostr");
  for (auto _ : state) {
    table_to_narrow(language, t, wide.data(), narrow.data());
    benchmark::DoNotOptimize(narrow.data());
  }
}
BENCHMARK(BM_TableToNarrow)->Arg(0)->Arg(1);

// The target is the highest ratio allowed: tev_sprintf must take at most 0.6 times the CPU time of
// snprintf for the directory format.
TEV_BENCH_RATIO("tev_sprintf \"%s%ctext%c%s\" (directories) / snprintf", "BM_TevSprintfDirectory",
                "BM_SnprintfDirectory", 0.6);
TEV_BENCH_RATIO("tev_sprintf \"%d %f %e\" / snprintf", "BM_TevSprintfNumeric", "BM_SnprintfNumeric", 1.0);
TEV_BENCH_RATIO("floor: \"%d %f %e\" as the integer by hand and one snprintf per floating conversion / snprintf",
                "BM_SeparateSnprintfNumericFloor", "BM_SnprintfNumeric");
// Single-byte conversions may cost up to 1.5 times the plain table loop; the EUC-JP rows below
// allow 2.0, since each character there may take a pair of bytes.
TEV_BENCH_RATIO("strtows 1 KiB, single-byte language / a plain loop through a 256-entry table", "BM_Strtows/0",
                "BM_TableToWide/0", 1.5);
TEV_BENCH_RATIO("wstostr 1 KiB, single-byte language / a plain loop through a 256-entry table", "BM_Wstostr/0",
                "BM_TableToNarrow/0", 1.5);
TEV_BENCH_RATIO("strtows 1 KiB, language 1 / a plain table-driven EUC-JP loop", "BM_Strtows/1",
                "BM_TableToWide/1", 2.0);
TEV_BENCH_RATIO("wstostr 1 KiB, language 1 / a plain table-driven EUC-JP loop", "BM_Wstostr/1",
                "BM_TableToNarrow/1", 2.0);
// Context: one whole-string iconv call (no target).
TEV_BENCH_RATIO("strtows 1 KiB, single-byte language / one whole-string iconv call", "BM_Strtows/0",
                "BM_IconvToWide/0");
// These context rows carry no target, so main only prints their ratio, with no met or not-met
// verdict.
TEV_BENCH_RATIO("wstostr 1 KiB, single-byte language / one whole-string iconv call", "BM_Wstostr/0",
                "BM_IconvToNarrow/0");
TEV_BENCH_RATIO("strtows 1 KiB, language 1 / one whole-string iconv call", "BM_Strtows/1", "BM_IconvToWide/1");
TEV_BENCH_RATIO("wstostr 1 KiB, language 1 / one whole-string iconv call", "BM_Wstostr/1", "BM_IconvToNarrow/1");

}  // namespace
