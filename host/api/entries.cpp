#include "api/entries.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "api/api.h"

namespace tevhost {

namespace {

// Every host function, by its API name. The entry name is the API name
// with "_v" behind it; tev_term_plus is listed without.
#define TEVHOST_FUNCTIONS(X)     \
  X(tevdev_pass_version_info)    \
  X(tev_get_startup_mode)        \
  X(VornAbort)                   \
  X(VornRunmode)                 \
  X(TevMenubarMenuAdd)           \
  X(TevCmdActionAdd)             \
  X(TevMenubarmenuPushbuttonAdd) \
  X(TevMenuFileRegister)         \
  X(TevMenubuttonActionSet)      \
  X(TevMenuCreate)               \
  X(TevMenubuttonActivate)       \
  X(TevMenubuttonDeactivate)     \
  X(TevMenuProcess)              \
  X(TevMenuDelete)               \
  X(TevMessageDisplay)           \
  X(TevMessageToBuffer)          \
  X(TevMessageClear)             \
  X(TevArrayFree)                \
  X(TevContourEdgeVisit)         \
  X(TevEdgeDataGet)              \
  X(TevEdgeNeighborsGet)         \
  X(TevEdgeTessellationGet)      \
  X(TevEdgeTypeGet)              \
  X(TevFeatureGeomitemVisit)     \
  X(TevFeatureTypeGet)           \
  X(TevGeomitemFeatureGet)       \
  X(TevGeomitemToEdge)           \
  X(TevGeomitemToSurface)        \
  X(TevGeomitemdataGet)          \
  X(TevGraphicsColorSet)         \
  X(TevGraphicsPolylineDraw)     \
  X(TevMdlCurrentGet)            \
  X(TevSelect)                   \
  X(TevSelectionAlloc)           \
  X(TevSelectionFree)            \
  X(TevSelectionHighlight)       \
  X(TevSelectionModelitemGet)    \
  X(TevSelectionUnhighlight)     \
  X(TevSelectionUvParamGet)      \
  X(TevSolidFeatVisit)           \
  X(TevSurfaceContourVisit)      \
  X(TevSurfaceToGeomitem)        \
  X(TevSurfaceXyzdataEval)

template <typename F>
TevHostFunction as_entry(F* function) {
  // Through void (*)(void), the generic function type, without a warning.
  return reinterpret_cast<TevHostFunction>(reinterpret_cast<void (*)(void)>(function));
}

// The 32-bit words a function takes (a double counts two).
template <typename R, typename... Args>
constexpr int words_of(R (*)(Args...)) {
  return (0 + ... + static_cast<int>((sizeof(Args) + 3) / 4));
}

struct Entry {
  HostEntry entry;
  int words;
};

std::vector<Entry> build() {
  std::vector<Entry> table = {
#define TEVHOST_ENTRY(name) {{as_entry(&api::name), #name "_v"}, words_of(&api::name)},
      TEVHOST_FUNCTIONS(TEVHOST_ENTRY)
#undef TEVHOST_ENTRY
          {{as_entry(&api::tev_term_plus), "tev_term_plus"}, words_of(&api::tev_term_plus)},
  };
  // strcmp compares as unsigned bytes, which is the order plug-ins search.
  std::sort(table.begin(), table.end(),
            [](const Entry& a, const Entry& b) { return std::strcmp(a.entry.name, b.entry.name) < 0; });
  for (size_t i = 1; i < table.size(); ++i)
    if (std::strcmp(table[i - 1].entry.name, table[i].entry.name) == 0)
      std::fprintf(stderr, "tevhost: host function listed twice: %s\n", table[i].entry.name), std::abort();
  return table;
}

const std::vector<Entry>& entries() {
  static const std::vector<Entry> table = build();
  return table;
}

}  // namespace

const std::vector<HostEntry>& entry_table() {
  static const std::vector<HostEntry> table = [] {
    std::vector<HostEntry> out;
    for (const Entry& e : entries()) out.push_back(e.entry);
    return out;
  }();
  return table;
}

const std::vector<HostFunctionWords>& host_function_words() {
  static const std::vector<HostFunctionWords> table = [] {
    std::vector<HostFunctionWords> out;
    for (const Entry& e : entries()) out.push_back({e.entry.name, e.words});
    return out;
  }();
  return table;
}

}  // namespace tevhost
