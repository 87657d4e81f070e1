// Plug-in files told apart by their headers: ELF (class, type, machine)
// and PE (machine, DLL or program).
#include "run/plugin_binary.h"

#include <cstdint>
#include <fstream>

namespace tevhost {

namespace {

// The little-endian number of `size` bytes at `at`; 0 past the end.
uint32_t little_endian(const std::string& head, size_t at, size_t size) {
  // Any read that does not fit in head returns 0, so a short head yields unknown values instead of
  // reading past the end.
  if (at + size > head.size()) return 0;
  uint32_t value = 0;
  // Starts at the highest byte so the byte at `at` ends up lowest: bytes 0x4c 0x01 give 0x014c.
  for (size_t i = size; i-- > 0;) value = value << 8 | static_cast<unsigned char>(head[at + i]);
  return value;
}

struct Facts {
  enum Format { kNone, kElf, kPe } format = kNone;
  int bits = 0;                   // 32 or 64; 0 when not told
  const char* machine = nullptr;  // "x86", "x86-64", "ARM", ...; nullptr when unknown
  // Stays true unless the header says otherwise: an ELF type other than 2, or a PE image without
  // its DLL bit.
  bool library = true;            // a shared object or DLL, not a program
};

const char* elf_machine(uint32_t machine) {
  switch (machine) {
    case 3:
      return "x86";
    case 62:
      return "x86-64";
    case 40:
      return "ARM";
    case 183:
      return "AArch64";
    default:
      return nullptr;
  }
}

const char* pe_machine(uint32_t machine) {
  switch (machine) {
    case 0x14c:
      return "x86";
    case 0x8664:
      return "x86-64";
    case 0x1c0:
    case 0x1c4:
      return "ARM";
    case 0xaa64:
      return "AArch64";
    default:
      return nullptr;
  }
}

Facts read_facts(const std::string& head) {
  Facts facts{};
  // The magic is split into two literals because a hex escape takes every hex digit after it and
  // 'E' is one. 20 bytes reach the machine field at offsets 18 and 19.
  if (head.size() >= 20 && head.compare(0, 4,
                                        "\x7f"
                                        "ELF") == 0) {
    facts.format = Facts::kElf;
    // Byte 4 is the ELF class: 1 gives 32 bits, 2 gives 64, and anything else leaves bits unknown.
    facts.bits = head[4] == 1 ? 32 : head[4] == 2 ? 64 : 0;
    facts.library = little_endian(head, 16, 2) != 2;  // ET_EXEC: a program
    facts.machine = elf_machine(little_endian(head, 18, 2));
    return facts;
  }
  // 64 bytes cover the DOS header, whose field at 0x3c holds the offset of the PE signature.
  if (head.size() >= 64 && head.compare(0, 2, "MZ") == 0) {
    const uint32_t pe = little_endian(head, 0x3c, 4);
    // The signature and the 20-byte header after it must fit in head; otherwise the format stays
    // kNone and no advice is given.
    if (pe + 24 > head.size() || head.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return facts;
    facts.format = Facts::kPe;
    const uint32_t machine = little_endian(head, pe + 4, 2);
    facts.machine = pe_machine(machine);
    // The x86 and ARM codes are 32-bit, any other known machine is 64-bit, and an unknown machine
    // leaves bits at 0.
    facts.bits = machine == 0x14c || machine == 0x1c0 || machine == 0x1c4 ? 32 : facts.machine ? 64 : 0;
    facts.library = (little_endian(head, pe + 22, 2) & 0x2000) != 0;  // IMAGE_FILE_DLL
  }
  return facts;
}

}  // namespace

std::string describe_binary(const std::string& head) {
  const Facts facts = read_facts(head);
  if (facts.format == Facts::kNone) return {};
  std::string text = "a ";
  // Unknown parts are left out: "a 64-bit x86-64 Linux shared object", but just "a Linux program"
  // when neither bits nor machine are known.
  if (facts.bits != 0) text += std::to_string(facts.bits) + "-bit ";
  if (facts.machine != nullptr) text += std::string(facts.machine) + " ";
  if (facts.format == Facts::kElf)
    text += facts.library ? "Linux shared object" : "Linux program";
  else
    text += facts.library ? "Windows DLL" : "Windows program";
  return text;
}

std::string wrong_binary_advice(const std::string& head, PluginPlatform platform) {
  const Facts facts = read_facts(head);
  if (facts.format == Facts::kNone) return {};
  const bool linux_host = platform == PluginPlatform::kLinuxI386;
  const bool right_format = facts.format == (linux_host ? Facts::kElf : Facts::kPe);
  const bool x86_32 = facts.bits == 32 && facts.machine != nullptr && std::string(facts.machine) == "x86";
  // Only a 32-bit x86 library in the platform's format passes without advice.
  if (right_format && x86_32 && facts.library) return {};
  const char* const toolchain = linux_host ? "i386-linux.cmake" : "mingw-i686.cmake";
  std::string advice = "it is ";
  advice += describe_binary(head);
  advice += ", and ";
  // Format is checked first, then architecture, then whether it is a library, so a 64-bit ELF
  // program in the Linux host is advised only about its architecture.
  if (!right_format) {
    advice += linux_host ? "this test host loads Linux plug-ins (32-bit x86 .so files): build the plug-in "
                           "with the Linux SDK's toolchain file i386-linux.cmake, or run this DLL in the "
                           "Windows test host, tevhost.exe"
                         : "this test host loads Windows plug-ins (32-bit x86 DLLs): build the plug-in "
                           "with the Windows SDK's toolchain file mingw-i686.cmake, or run this shared "
                           "object in the Linux test host, tevhost";
  } else if (!x86_32) {
    advice += "plug-ins are 32-bit x86: configure the plug-in's build with the SDK's toolchain file ";
    advice += toolchain;
    advice +=
        " (in a new build directory, or with cmake --fresh: a build directory keeps the compiler it "
        "was first configured with)";
  } else {
    advice += "a plug-in is a shared library: build it with tevkit_add_plugin (";
    advice += toolchain;
    advice += ")";
  }
  return advice;
}

std::string wrong_binary_advice_for_file(const std::string& path, PluginPlatform platform) {
  std::ifstream in(path, std::ios::binary);
  // An unreadable file gives empty advice, and the loader's own error is then reported.
  if (!in) return {};
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // gcount trims head for files shorter than 4096 bytes; one under 20 bytes matches no header and
  // gives empty advice.
  head.resize(static_cast<size_t>(in.gcount()));
  return wrong_binary_advice(head, platform);
}

}  // namespace tevhost
