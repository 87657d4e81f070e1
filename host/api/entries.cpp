// The host's entry table and who answers each entry: the functions the
// host provides (api.h, generated from the catalogue) by catalogue place.
#include "api/entries.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

#include "api/api.h"
#include "api/catalogue.h"
#include "api/host.h"
#include "tev/tev_status.h"

namespace tevhost {

namespace {

// The 32-bit words a function takes (a double counts two).
template <typename R, typename... Args>
constexpr int words_of(R (*)(Args...)) {
  return (0 + ... + static_cast<int>((sizeof(Args) + 3) / 4));
}

// A host function as the plug-in reaches it: the host running out of
// memory inside it ends the call with the out-of-memory status (a function
// of no result just returns) and a note, and no exception reaches the
// plug-in's code, where it would be taken for the plug-in's own.
template <auto F>
struct Shielded;
template <typename R, typename... Args, R (*F)(Args...)>
struct Shielded<F> {
  static inline const char* name = "";
  static R call(Args... args) {
    try {
      return F(args...);
    } catch (const std::bad_alloc&) {
      try {
        current_host().out().note(std::string(name) + ": the host ran out of memory; the call did nothing");
      } catch (const std::bad_alloc&) {
        // Not even the note: the status says it.
      }
      if constexpr (!std::is_void_v<R>) return TEV_TK_OUT_OF_MEMORY;
    }
  }
};
template <auto F>
TevHostFunction shielded(const char* name) {
  Shielded<F>::name = name;
  return host_function(&Shielded<F>::call);
}

struct Provided {
  const char* api_name;
  TevHostFunction function;
  int words;
};

[[noreturn]] void broken(const std::string& text) {
  std::fprintf(stderr, "tevhost: %s\n", text.c_str());
  std::abort();
}

// Per catalogue entry: the host's own function (null for none) and the
// words it takes.
struct Catalogued {
  std::vector<TevHostFunction> functions;
  std::vector<int> words;
  int provided = 0;
};

const Catalogued& catalogued() {
  static const Catalogued table = [] {
    const Provided provided[] = {
#define TEVHOST_PROVIDED(name) {#name, shielded<&api::name>(#name), words_of(&api::name)},
        TEVHOST_PROVIDED_FUNCTIONS(TEVHOST_PROVIDED)
#undef TEVHOST_PROVIDED
    };
    Catalogued t;
    t.functions.assign(catalogue_count, nullptr);
    t.words.resize(catalogue_count);
    for (int i = 0; i < catalogue_count; ++i) t.words[i] = catalogue[i].host_words;
    for (const Provided& p : provided) {
      const int i = catalogue_index(p.api_name);
      if (i < 0) broken(std::string(p.api_name) + " is not an entry of the catalogue");
      if (t.functions[i] != nullptr) broken(std::string(p.api_name) + " is provided twice");
      t.functions[i] = p.function;
      t.words[i] = p.words;
      ++t.provided;
    }
    return t;
  }();
  return table;
}

// Catalogue places in the order of the entry table.
const std::vector<int>& table_order() {
  static const std::vector<int> order = [] {
    std::vector<int> o(catalogue_count);
    for (int i = 0; i < catalogue_count; ++i) o[i] = i;
    // strcmp compares as unsigned bytes, which is the order plug-ins search.
    std::sort(o.begin(), o.end(),
              [](int a, int b) { return std::strcmp(catalogue[a].entry_name, catalogue[b].entry_name) < 0; });
    for (size_t k = 1; k < o.size(); ++k)
      if (std::strcmp(catalogue[o[k - 1]].entry_name, catalogue[o[k]].entry_name) == 0)
        broken(std::string("the catalogue lists ") + catalogue[o[k]].entry_name + " twice");
    return o;
  }();
  return order;
}

}  // namespace

int catalogue_index(std::string_view api_name) {
  // By API name, which is unique in the catalogue as the entry name is.
  static const std::vector<int> by_api = [] {
    std::vector<int> o(catalogue_count);
    for (int i = 0; i < catalogue_count; ++i) o[i] = i;
    std::sort(o.begin(), o.end(), [](int a, int b) {
      return std::string_view(catalogue[a].api_name) < std::string_view(catalogue[b].api_name);
    });
    return o;
  }();
  auto it = std::lower_bound(by_api.begin(), by_api.end(), api_name, [](int i, std::string_view name) {
    return std::string_view(catalogue[i].api_name) < name;
  });
  return it != by_api.end() && std::string_view(catalogue[*it].api_name) == api_name ? *it : -1;
}

const std::vector<HostEntry>& entry_table() {
  static const std::vector<HostEntry> table = [] {
    std::vector<HostEntry> out;
    for (int i : table_order()) out.push_back({catalogue[i].receive, catalogue[i].entry_name});
    return out;
  }();
  return table;
}

const std::vector<HostFunctionWords>& host_function_words() {
  static const std::vector<HostFunctionWords> table = [] {
    std::vector<HostFunctionWords> out;
    for (int i : table_order()) out.push_back({catalogue[i].entry_name, catalogued().words[i]});
    return out;
  }();
  return table;
}

TevHostFunction provided_function(int index) { return catalogued().functions.at(index); }

int provided_count() { return catalogued().provided; }

std::string entry_listing() {
  std::string text;
  for (int i : table_order()) {
    const CatalogueEntry& e = catalogue[i];
    char line[160];
    std::snprintf(line, sizeof line, "%-40s %2d  %-10s  %-8s%s\n", e.entry_name, e.words,
                  e.context ? "context" : "no-context", provided_function(i) ? "provided" : "stand-in",
                  e.directory == 'T'   ? "  +text-dir"
                  : e.directory == 'M' ? "  +menus-dir"
                                       : "");
    text += line;
  }
  return text;
}

}  // namespace tevhost
