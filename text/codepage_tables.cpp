// The tables of the code pages met so far: a few, each made on first use.
#include "text/codepage_tables.h"

#include <array>

#include "tev/tev_memory.h"

namespace tevtext {

namespace {

// Processes meet one code page, or two when the language changes.
std::array<CodePageTables*, 8> g_tables{};

}  // namespace

CodePageTables* CodePageTables::of(unsigned codepage) {
  for (CodePageTables* t : g_tables) {
    if (t == nullptr) break;
    if (t->codepage == codepage) return t;
  }
  for (CodePageTables*& slot : g_tables) {
    if (slot != nullptr) continue;
    auto* t = static_cast<CodePageTables*>(getmem(static_cast<int32_t>(sizeof(CodePageTables))));
    if (t == nullptr) return nullptr;
    t->codepage = codepage;  // everything else starts zero: nothing known
    slot = t;
    return t;
  }
  return nullptr;  // more code pages than slots: the per-character way
}

uint16_t* CodePageTables::by_unit(uint16_t** table) {
  if (*table == nullptr)
    *table = static_cast<uint16_t*>(getmem(65536 * static_cast<int32_t>(sizeof(uint16_t))));
  return *table;
}

TevWchar* CodePageTables::make_jis_row(int row, void (*fill)(unsigned codepage, int row, TevWchar* units)) {
  auto* units = static_cast<TevWchar*>(getmem(kJisRows * static_cast<int32_t>(sizeof(TevWchar))));
  if (units == nullptr) return nullptr;
  fill(codepage, row, units);
  jis_rows[row] = units;
  return units;
}

}  // namespace tevtext
