// The first bytes of plug-in files of every kind the loaders tell apart:
// ELF and PE headers as far as the test host reads them.
#ifndef TEV_TESTS_HOST_BINARY_HEADERS_H
#define TEV_TESTS_HOST_BINARY_HEADERS_H

#include <cstdint>
#include <string>

namespace hosttest {

// Puts a little-endian number of `size` bytes at `at`.
inline void put_le(std::string* bytes, size_t at, uint32_t value, size_t size) {
  if (bytes->size() < at + size) bytes->resize(at + size, '\0');
  for (size_t i = 0; i < size; ++i) (*bytes)[at + i] = static_cast<char>(i < 4 ? value >> (8 * i) & 0xff : 0);
}

// An ELF header: class 1 (32-bit) or 2 (64-bit), type 2 (program) or 3
// (shared object), machine 3 (x86), 62 (x86-64), 40 (ARM).
inline std::string elf_header(int elf_class, uint32_t type, uint32_t machine) {
  std::string bytes = std::string(
                          "\x7f"
                          "ELF",
                          4) +
                      static_cast<char>(elf_class) + "\x01\x01";
  put_le(&bytes, 16, type, 2);
  put_le(&bytes, 18, machine, 2);
  put_le(&bytes, 52, 0, 12);
  return bytes;
}

// A PE image's headers: machine 0x14c (x86) or 0x8664 (x86-64); a DLL or
// a program.
inline std::string pe_header(uint32_t machine, bool dll) {
  std::string bytes = "MZ";
  put_le(&bytes, 0x3c, 0x80, 4);
  bytes.resize(0x80, '\0');
  bytes += std::string("PE\0\0", 4);
  put_le(&bytes, 0x84, machine, 2);
  put_le(&bytes, 0x80 + 22, dll ? 0x2102 : 0x0102, 2);
  put_le(&bytes, 0x100, 0, 4);
  return bytes;
}

}  // namespace hosttest

#endif
