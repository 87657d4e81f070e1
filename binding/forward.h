// The forwarding protocol shared by every host entry. Each entry has a site
// (its cache, the name it looks up and the name it reports a miss under);
// a call tests the cache once and calls the host function through it, with
// the host's context word in front of the caller's words.
//
// The entries take and pass plain 32-bit words: this header must never be
// seen together with the typed prototypes of tev_entries.h.
#ifndef TEV_BINDING_FORWARD_H
#define TEV_BINDING_FORWARD_H

#include <cstdint>

#include "binding/binding_internal.h"

namespace tevbind {

using W = TevWord;

struct EntrySite {
  TevHostFunction cache;  // null until the host function is found
  const char* name;       // the entry name looked up in the host's table
  const char* report;     // the location name a miss is reported under
};

// The slow path: looks the site's name up, keeps the function in the cache
// and returns it; on a miss reports the report name to the serious-error
// hook and returns null (the cache stays null, so the next call looks again).
// The stubs below call it by its assembler name.
TevHostFunction resolve_entry(EntrySite& site) __asm__("tevbind_resolve_entry");

// The host function as the type of the words it is called with (through
// void (*)(), the generic function type).
template <typename Function>
inline Function as(TevHostFunction function) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(function));
}

inline W dir_word(const char* directory) {
  return static_cast<W>(reinterpret_cast<std::uintptr_t>(directory));
}

// Context word first, then the caller's words; `miss` is the result when
// the host lacks the function.
template <int miss, typename... Words>
inline int forward(EntrySite& site, Words... words) {
  TevHostFunction function = site.cache;
  if (function == nullptr && (function = resolve_entry(site)) == nullptr) [[unlikely]]
    return miss;
  return as<int (*)(W, Words...)>(function)(host_context, words...);
}

// For entries without a result.
template <typename... Words>
inline void forward_void(EntrySite& site, Words... words) {
  TevHostFunction function = site.cache;
  if (function == nullptr && (function = resolve_entry(site)) == nullptr) [[unlikely]]
    return;
  as<void (*)(W, Words...)>(function)(host_context, words...);
}

// Without the context word: the caller's words are all the host gets.
template <int miss, typename... Words>
inline int forward_bare(EntrySite& site, Words... words) {
  TevHostFunction function = site.cache;
  if (function == nullptr && (function = resolve_entry(site)) == nullptr) [[unlikely]]
    return miss;
  return as<int (*)(Words...)>(function)(words...);
}

}  // namespace tevbind

// On i386 ELF the entries that follow the plain protocol (a result or
// none, any miss result, any report name) are stubs in assembly, made from
// the macro tevbind_forward: position-independent code there reaches its
// data through a thunk that returns the program counter, and the stubs
// get it with one call to the next instruction instead, keep nothing in a
// callee-saved register, and leave the stack aligned to 16 bytes at every
// call. The protocol is the one above, word for word:
//
//   tevbind_forward NAME, SITE, WORDS, MISS, RESULT
//
// NAME the entry, SITE the assembler name of its EntrySite (the cache is
// its first word), WORDS the caller's words, MISS what a miss returns, and
// RESULT 0 for an entry without a result (a miss then returns nothing).
// Every other entry, and every entry elsewhere, is the C++ above.
#if defined(__i386__) && defined(__ELF__)
#define TEVBIND_ENTRY_STUBS 1
// The caller's esp is a multiple of 16 at its call, 12 more at the stub;
// the pad ((12 - 4 * (words + 1)) & 15) makes it a multiple of 16 again at
// the host call, with WORDS + 1 words pushed.
#define TEVBIND_STUB_MACRO                                                            \
  ".hidden tevbind_host_context\n"                                                    \
  ".hidden tevbind_resolve_entry\n"                                                   \
  ".macro tevbind_forward name, site, words, miss, result\n"                          \
  ".pushsection .text\n"                                                              \
  ".p2align 4\n"                                                                      \
  ".globl \\name\n"                                                                   \
  ".hidden \\name\n"                                                                  \
  ".type \\name, @function\n"                                                         \
  "\\name:\n"                                                                         \
  ".cfi_startproc\n"                                                                  \
  "  call 1f\n"                                                                       \
  "  .cfi_adjust_cfa_offset 4\n"                                                      \
  "1:\n"                                                                              \
  "  popl %ecx\n"                                                                     \
  "  .cfi_adjust_cfa_offset -4\n"                                                     \
  "  movl \\site-1b(%ecx), %eax\n"                                                    \
  "  testl %eax, %eax\n"                                                              \
  "  jz 3f\n"                                                                         \
  "2:\n"                                                                              \
  "  movl tevbind_host_context-1b(%ecx), %edx\n"                                      \
  "  subl $((12 - 4 * (\\words + 1)) & 15), %esp\n"                                   \
  "  .cfi_adjust_cfa_offset ((12 - 4 * (\\words + 1)) & 15)\n"                        \
  "  .rept \\words\n"                                                                 \
  "  pushl (((12 - 4 * (\\words + 1)) & 15) + 4 * \\words)(%esp)\n"                   \
  "  .cfi_adjust_cfa_offset 4\n"                                                      \
  "  .endr\n"                                                                         \
  "  pushl %edx\n"                                                                    \
  "  .cfi_adjust_cfa_offset 4\n"                                                      \
  "  call *%eax\n"                                                                    \
  "  addl $(((12 - 4 * (\\words + 1)) & 15) + 4 * (\\words + 1)), %esp\n"             \
  "  .cfi_adjust_cfa_offset -(((12 - 4 * (\\words + 1)) & 15) + 4 * (\\words + 1))\n" \
  "  ret\n"                                                                           \
  "3:\n"                                                                              \
  "  pushl %ecx\n"                                                                    \
  "  .cfi_adjust_cfa_offset 4\n"                                                      \
  "  leal \\site-1b(%ecx), %eax\n"                                                    \
  "  subl $4, %esp\n"                                                                 \
  "  .cfi_adjust_cfa_offset 4\n"                                                      \
  "  pushl %eax\n"                                                                    \
  "  .cfi_adjust_cfa_offset 4\n"                                                      \
  "  call tevbind_resolve_entry\n"                                                    \
  "  addl $8, %esp\n"                                                                 \
  "  .cfi_adjust_cfa_offset -8\n"                                                     \
  "  popl %ecx\n"                                                                     \
  "  .cfi_adjust_cfa_offset -4\n"                                                     \
  "  testl %eax, %eax\n"                                                              \
  "  jnz 2b\n"                                                                        \
  "  .if \\result\n"                                                                  \
  "  movl $\\miss, %eax\n"                                                            \
  "  .endif\n"                                                                        \
  "  ret\n"                                                                           \
  ".cfi_endproc\n"                                                                    \
  ".size \\name, .-\\name\n"                                                          \
  ".popsection\n"                                                                     \
  ".endm\n"
#endif

#endif
