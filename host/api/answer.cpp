// Who answers a call of an entry: a stub the session set, else the host's
// own function, else the stand-in, which notes the call once per function,
// returns TEV_TK_GENERAL_ERROR and touches nothing. Answers by a stub or
// the stand-in show in the trace with the words received.
#include <array>
#include <cstdio>
#include <utility>

#include "api/args.h"
#include "api/call.h"
#include "api/catalogue.h"
#include "api/entries.h"
#include "api/host.h"
#include "tev/tev_status.h"

namespace tevhost {

namespace {

// Calls a host function with n words: the type it is called through has n
// word parameters, which under the i386 cdecl convention is the type of
// every function that takes those words, whatever their C types.
using WordCaller = int (*)(TevHostFunction, const TevWord*);

template <size_t... I>
int call_with(TevHostFunction function, const TevWord* words, std::index_sequence<I...>) {
  using Words = int (*)(decltype(static_cast<void>(I), TevWord())...);
  return reinterpret_cast<Words>(reinterpret_cast<void (*)(void)>(function))(words[I]...);
}
template <size_t N>
int call_n(TevHostFunction function, const TevWord* words) {
  return call_with(function, words, std::make_index_sequence<N>());
}
template <size_t... N>
constexpr std::array<WordCaller, sizeof...(N)> word_callers(std::index_sequence<N...>) {
  return {{&call_n<N>...}};
}
// The catalogue's largest entry: 13 words, the context word and a directory.
constexpr auto kWordCallers = word_callers(std::make_index_sequence<16>());

std::string hex(TevWord word) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08x", static_cast<unsigned>(word));
  return buf;
}

// One word as the trace shows it: a handle of the current model by its
// name, an address in the plug-in by its place there, any other word as
// it is.
std::string word_text(Host& host, TevWord word) {
  if (word == 0) return "0";
  const Model& m = host.model();
  const auto as = [word](auto* handle) {
    return reinterpret_cast<decltype(handle)>(static_cast<std::uintptr_t>(word));
  };
  if (as(TevMdl{}) == m.handle()) return "model";
  if (int s = m.surface_index(as(TevSurface{})); s >= 0) return m.surfaces[s].name;
  if (int e = m.edge_index(as(TevEdge{})); e >= 0) return m.edges[e].name;
  if (int c = m.contour_index(as(TevContour{})); c >= 0) return m.contours[c].name;
  const std::string named = host.describe(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(word)));
  return named.rfind("0x", 0) == 0 ? hex(word) : named;
}

// The words after the context word, as the trace shows them.
Shown raw_words(Host& host, const CatalogueEntry& e, const TevWord* words) {
  std::string text;
  for (int i = e.context ? 1 : 0; i < e.host_words; ++i)
    text += (text.empty() ? "" : ", ") + word_text(host, words[i]);
  return {text};
}

}  // namespace

int answer_entry(int index, const TevWord* words) {
  Host& host = current_host();
  StandIns& stand_ins = host.stand_ins();
  const bool stubbed = stand_ins.stubbed(index);
  const TevHostFunction own = provided_function(index);
  const CatalogueEntry& e = catalogue[index];
  if (own != nullptr && !stubbed) return kWordCallers.at(static_cast<size_t>(e.host_words))(own, words);

  // An entry without a context word has none to check.
  Call call(e.api_name, e.context ? words[0] : kContext, raw_words(host, e, words));
  if (stubbed) {
    if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
    std::string outputs;
    const int status = stand_ins.answer_by_stub(index, words + (e.context ? 1 : 0), &outputs);
    return call.result(status, outputs);
  }
  stand_ins.count_stand_in(index);
  const int status = call.ok() ? TEV_TK_GENERAL_ERROR : TEV_TK_BAD_CONTEXT;
  host.out().note_once(
      std::string("stand-in ") + e.api_name,
      std::string(e.api_name) + " is not provided by the test host; returned " + std::to_string(status));
  return call.result(status, "not provided by the test host");
}

}  // namespace tevhost
