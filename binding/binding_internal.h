// State and helpers shared inside the host binding (not a public header).
// The handshake stores the host's context word and entry table here; the
// forwarding entries and find_host_entry read them.
#ifndef TEV_BINDING_INTERNAL_H
#define TEV_BINDING_INTERNAL_H

#include <cstddef>

#include "tev/tev_host.h"

namespace tevbind {

// The host's context word: all bits set until start-up stores it. (The
// forwarding stubs read it by its assembler name.)
extern TevWord host_context __asm__("tevbind_host_context");
// The host's entry table; null and 0 until a start-up passes the version
// check.
extern const HostEntry* entry_table;
extern int entry_count;
// Number of table searches find_host_entry has made (for the tests and
// benchmarks: a resolved entry must not search again).
extern unsigned long lookups;

// The text and menus directories, built at start-up and passed by the
// message and menu entries.
constexpr std::size_t text_dir_size = 256;
constexpr std::size_t menus_dir_size = 264;
extern char text_dir[text_dir_size];
extern char menus_dir[menus_dir_size];

// Normalises a date code text in place (area of size bytes) and returns it,
// or returns "INVALID" and leaves the text as it was.
const char* normalise_date_code(char* code, std::size_t size);

// The leading decimal value of a text, as atoi reads it (blanks, a sign,
// digits), but 0 for a null text and saturated instead of overflowing.
int leading_number(const char* text);

// Builds the text and menus directories from a base directory and a
// language id, with the fallback to "usascii" and to the plain forms.
void build_directories(const char* base_directory, int language_id);

// The start-up's version number of the host, from its version name and
// build code.
int host_version(const char* version_name, const char* build_code);

// The version name that the application sees: "21" becomes "Mk21b", every
// other name is returned as it is.
const char* translate_version_name(const char* version_name);

}  // namespace tevbind

#endif
