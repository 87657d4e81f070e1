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
TevHostFunction resolve_entry(EntrySite& site);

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

#endif
