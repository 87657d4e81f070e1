// What the per-character conversions of one code page gave, kept so that a
// text converts with a lookup per character (not public). convert.cpp fills
// the tables from its per-character conversions and reads them; anything
// they do not hold (a lead byte, a character that fails or that has not
// been met yet) still takes the per-character way, so that results,
// messages and early ends are the same either way.
//
// The tables are blocks of the memory manager, made on first use and kept
// for the life of the process. When memory is short there are none, and
// the per-character way serves alone.
#ifndef TEV_TEXT_CODEPAGE_TABLES_H
#define TEV_TEXT_CODEPAGE_TABLES_H

#include <cstdint>

#include "tev/tev_base.h"

namespace tevtext {

struct CodePageTables {
  // A packed narrow form: 1 byte as its value, 2 bytes as first * 256 +
  // second (so never below 0x100). kUnknown: not met yet; kPerCharacter: the
  // per-character way decides (a failure, or more than 2 bytes).
  static constexpr uint16_t kUnknown = 0;
  static constexpr uint16_t kPerCharacter = 0xFFFF;
  static constexpr int kJisRows = 94;  // rows and cells of JIS X 0208, from 0x21

  unsigned codepage;
  bool single_bytes_known;       // byte_unit and lead are filled
  bool lead[256];                // a lead byte of the code page
  TevWchar byte_unit[256];       // the one unit of a byte alone; 0 when it gives no one unit
  uint16_t* narrow;              // [65536] by unit: what tev_wctomb writes, packed
  uint16_t* euc;                 // [65536] by unit: what unicode_str_to_euc_str writes, packed
  TevWchar* jis_rows[kJisRows];  // [94] by JIS row: the unit of each cell (0: none)

  // The tables of codepage; null when memory is short.
  static CodePageTables* of(unsigned codepage);
  // The by-unit table at *table, made now if it is not there yet; null
  // when memory is short.
  static uint16_t* by_unit(uint16_t** table);
  // The units of a JIS row, made now (and filled by fill) if not there yet;
  // null when memory is short.
  TevWchar* jis_row(int row, void (*fill)(unsigned codepage, int row, TevWchar* units)) {
    TevWchar* units = jis_rows[row];
    return units != nullptr ? units : make_jis_row(row, fill);
  }

 private:
  TevWchar* make_jis_row(int row, void (*fill)(unsigned codepage, int row, TevWchar* units));
};

}  // namespace tevtext

#endif
