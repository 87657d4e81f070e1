// Places, objects and messages of files read from JSON (json_read.h).
#include "model/json_read.h"

#include <algorithm>

namespace tevhost {

namespace {

// The node at the end of the path, or of as much of it as the file has
// (a missing member: the object that lacks it).
std::uint32_t node_at(const JsonTree& tree, const JsonPath& path) {
  // Walks the path step by step from the root. At the first step the file lacks, it stops and
  // keeps the deepest node found, so a message can still point into the file.
  std::uint32_t v = tree.root();
  for (const JsonStep& step : path) {
    const JsonTree::Node& n = tree.node(v);
    std::uint32_t found = 0;
    bool ok = false;
    if (step.element && n.type == JsonTree::Type::kArray && step.index < n.count) {
      found = JsonTree::first(v);
      // Elements are reached by following next from the first child, so the cost grows with the
      // index.
      for (std::size_t i = 0; i < step.index; ++i) found = tree.next(found);
      ok = true;
    } else if (!step.element && n.type == JsonTree::Type::kObject) {
      std::uint32_t k = JsonTree::first(v);
      // Object children alternate key and value: the value sits at k + 1, and next(k + 1) skips
      // that value to reach the following key.
      for (std::uint32_t i = 0; i < n.count && !ok; ++i, k = tree.next(k + 1))
        if (tree.string(k) == step.key) found = k + 1, ok = true;
    }
    if (!ok) break;
    v = found;
  }
  return v;
}

std::string at_path(const JsonPath& path) {
  return path.empty() ? std::string("the top level") : json_path_text(path);
}

}  // namespace

std::string json_path_text(const JsonPath& path) {
  std::string text;
  for (const JsonStep& step : path) {
    if (step.element)
      text += "[" + std::to_string(step.index) + "]";
    else
      text += (text.empty() ? "" : ".") + step.key;
  }
  return text;
}

JsonPath JsonPlace::path() const {
  JsonPath steps;
  // The root has no parent and adds no step. Steps are collected from the innermost outward and
  // then reversed into root-first order.
  for (const JsonPlace* p = this; p->parent_ != nullptr; p = p->parent_)
    steps.push_back({std::string(p->key_), p->index_, p->element_});
  std::reverse(steps.begin(), steps.end());
  return steps;
}

// Always throws and never returns; the message carries the path rather than a byte position.
void json_bad(const JsonPlace& place, std::string text) { throw JsonBad{place.path(), std::move(text)}; }

std::string json_kind(JsonTree::Type type) {
  switch (type) {
    case JsonTree::Type::kNull:
      return "null";
    case JsonTree::Type::kBoolean:
      return "true or false";
    case JsonTree::Type::kString:
      return "a text";
    case JsonTree::Type::kInteger:
    case JsonTree::Type::kUnsigned:
    case JsonTree::Type::kFloat:
      return "a number";
    case JsonTree::Type::kArray:
      return "an array";
    case JsonTree::Type::kObject:
      return "an object";
  }
  return "something else";
}

JsonObject::JsonObject(const JsonTree& tree, std::uint32_t object, const JsonPlace& place) : place_(place) {
  const JsonTree::Node& n = tree.node(object);
  if (n.type != JsonTree::Type::kObject) json_bad(place_, "expected an object, found " + json_kind(n.type));
  members_.reserve(n.count);
  std::uint32_t k = JsonTree::first(object);
  // Records each member's name and its value node, using the same key-then-value layout that
  // node_at walks.
  for (std::uint32_t i = 0; i < n.count; ++i, k = tree.next(k + 1)) members_.push_back({tree.string(k), k + 1});
}

const JsonObject::Member* JsonObject::find(std::string_view key) const {
  // The search is linear; with duplicate keys, the first one in the file wins.
  for (const Member& m : members_)
    if (m.name == key) return &m;
  return nullptr;
}

std::uint32_t JsonObject::value(std::string_view key) const {
  const Member* m = find(key);
  // A missing member is reported at the object itself, since the member has no place of its own.
  if (m == nullptr) json_bad(place_, "the member \"" + std::string(key) + "\" is missing");
  return m->value;
}

void JsonObject::only(std::span<const char* const> known) const {
  const Member* first = nullptr;
  for (const Member& m : members_) {
    const bool listed = std::any_of(known.begin(), known.end(), [&](const char* k) { return m.name == k; });
    // Reports only the alphabetically smallest unknown name, so the message does not depend on the
    // order of members in the file.
    if (!listed && (first == nullptr || m.name < first->name)) first = &m;
  }
  if (first == nullptr) return;
  std::string list;
  for (const char* k : known) list += (list.empty() ? "" : ", ") + std::string(k);
  json_bad(at(first->name), "unknown member \"" + std::string(first->name) + "\" (known here: " + list + ")");
}

std::string json_syntax_message(std::string_view text, const std::string& source, const JsonSyntax& error) {
  const std::string where = source + ": " + json_line_column(text, error.at) + ": ";
  // Syntax errors carry only a position; other errors also name the path of the offending value.
  if (error.syntax) return where + "not valid JSON: " + error.text;
  return where + "at " + (error.path.empty() ? std::string("the top level") : error.path) + ": " + error.text;
}

std::string json_bad_message(std::string_view text, const std::string& source, const JsonTree& tree,
                             const JsonBad& bad) {
  // Because node_at stops at the deepest node present, a missing member is located at the object
  // that lacks it.
  const std::uint32_t node = node_at(tree, bad.path);
  return source + ": " + json_line_column(text, tree.node(node).at) + ": at " + at_path(bad.path) + ": " + bad.text;
}

}  // namespace tevhost
