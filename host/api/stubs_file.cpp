// Stubs files. The file is read whole and checked whole before any stub is
// set: a file that cannot be used sets nothing.
#include "api/stubs_file.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "api/stand_ins.h"
#include "base/text_file.h"

namespace tevhost {

namespace {

using nlohmann::json;

// Blocks within blocks: deeper is taken for a mistake.
constexpr int kMaxDepth = 8;

// What is wrong, and where in the file: "stubs.TevSurfaceTypeGet.out[0]".
struct Bad {
  std::string path;
  std::string text;
};

std::string found(const json& j) {
  if (j.is_null()) return "null";
  if (j.is_boolean()) return "true or false";
  if (j.is_string()) return "a text";
  if (j.is_number_integer() || j.is_number_unsigned()) return "the whole number " + j.dump();
  if (j.is_number()) return "the number " + j.dump();
  if (j.is_array()) return "an array";
  return "an object";
}

// An object whose members must all be among the known ones.
const json& object(const json& j, const std::string& path, std::initializer_list<const char*> known) {
  if (!j.is_object()) throw Bad{path, "expected an object, found " + found(j)};
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool ok = false;
    std::string list;
    for (const char* k : known) ok |= it.key() == k, list += (list.empty() ? "" : ", ") + std::string(k);
    if (!ok)
      throw Bad{path.empty() ? it.key() : path + "." + it.key(),
                "unknown member \"" + it.key() + "\" (known here: " + list + ")"};
  }
  return j;
}

long long whole(const json& j, const std::string& path, long long low, long long high, const char* what) {
  if (!j.is_number_integer() && !j.is_number_unsigned())
    throw Bad{path, std::string("expected ") + what + ", found " + found(j)};
  long long v = 0;
  if (j.is_number_unsigned()) {
    const auto u = j.get<unsigned long long>();
    if (u > static_cast<unsigned long long>(high))
      throw Bad{path, std::string("expected ") + what + ", found " + found(j)};
    v = static_cast<long long>(u);
  } else {
    v = j.get<long long>();
  }
  if (v < low || v > high) throw Bad{path, std::string("expected ") + what + ", found " + found(j)};
  return v;
}

// A number or an array of numbers, each read by `one`.
template <typename One>
void values(const json& j, const std::string& path, One one) {
  if (!j.is_array()) return one(j, path);
  if (j.empty()) throw Bad{path, "expected at least one value"};
  if (j.size() > kMaxStubValues) throw Bad{path, "more than " + std::to_string(kMaxStubValues) + " values"};
  for (size_t i = 0; i < j.size(); ++i) one(j[i], path + "[" + std::to_string(i) + "]");
}

std::vector<StubWrite> writes(const json& j, const std::string& path, bool top, int depth);

StubWrite write(const json& j, const std::string& path, bool top, int depth) {
  if (top)
    object(j, path, {"arg", "at", "int", "double", "pointer"});
  else
    object(j, path, {"at", "int", "double", "pointer"});
  StubWrite w;
  if (top) {
    if (!j.contains("arg"))
      throw Bad{path, "the member \"arg\" is missing (the argument that holds the address)"};
    w.arg = static_cast<int>(whole(j["arg"], path + ".arg", 1, 64, "an argument place from 1 to 64"));
  }
  if (j.contains("at"))
    w.at = static_cast<int>(whole(j["at"], path + ".at", 0, kMaxStubOffset,
                                  ("a byte offset from 0 to " + std::to_string(kMaxStubOffset)).c_str()));
  const int kinds = j.contains("int") + j.contains("double") + j.contains("pointer");
  if (kinds != 1) throw Bad{path, "expected exactly one of \"int\", \"double\" and \"pointer\""};
  if (j.contains("int")) {
    w.kind = StubWrite::Kind::kInt;
    values(j["int"], path + ".int", [&](const json& v, const std::string& at) {
      w.ints.push_back(static_cast<std::uint32_t>(
          whole(v, at, INT32_MIN, UINT32_MAX, "a whole number that fits 32 bits")));
    });
  } else if (j.contains("double")) {
    w.kind = StubWrite::Kind::kDouble;
    values(j["double"], path + ".double", [&](const json& v, const std::string& at) {
      if (!v.is_number()) throw Bad{at, "expected a number, found " + found(v)};
      w.doubles.push_back(v.get<double>());
    });
  } else {
    if (depth == kMaxDepth) throw Bad{path, "blocks nested more than " + std::to_string(kMaxDepth) + " deep"};
    w.kind = StubWrite::Kind::kBlock;
    w.block = writes(j["pointer"], path + ".pointer", false, depth + 1);
  }
  return w;
}

std::vector<StubWrite> writes(const json& j, const std::string& path, bool top, int depth) {
  if (!j.is_array()) throw Bad{path, "expected an array of outputs, found " + found(j)};
  std::vector<StubWrite> out;
  for (size_t i = 0; i < j.size(); ++i)
    out.push_back(write(j[i], path + "[" + std::to_string(i) + "]", top, depth));
  return out;
}

std::vector<Stub> read_stubs(const json& root, const std::string& source) {
  object(root, "", {"format", "version", "stubs"});
  if (root.contains("format") && root["format"] != "tevhost-stubs")
    throw Bad{"format", "expected \"tevhost-stubs\", found " + found(root["format"])};
  if (root.contains("version") && root["version"] != 1)
    throw Bad{"version", "expected 1, found " + found(root["version"])};
  if (!root.contains("stubs")) throw Bad{"", "the member \"stubs\" is missing"};
  const json& all = root["stubs"];
  if (!all.is_object())
    throw Bad{"stubs", "expected an object of stubs by function name, found " + found(all)};
  std::vector<Stub> stubs;
  for (auto it = all.begin(); it != all.end(); ++it) {
    const std::string path = "stubs." + it.key();
    const json& j = object(it.value(), path, {"status", "out"});
    Stub stub;
    stub.name = it.key();
    stub.origin = source;
    if (!j.contains("status")) throw Bad{path, "the member \"status\" is missing"};
    stub.status = static_cast<int>(
        whole(j["status"], path + ".status", INT32_MIN, INT32_MAX, "a whole number that fits 32 bits"));
    if (j.contains("out")) stub.writes = writes(j["out"], path + ".out", true, 0);
    std::string why;
    int bad_write = -1;
    if (stub_target(stub, &why, &bad_write) < 0)
      throw Bad{bad_write < 0 ? path : path + ".out[" + std::to_string(bad_write) + "].arg", why};
    stubs.push_back(std::move(stub));
  }
  return stubs;
}

}  // namespace

bool load_stubs_text(const std::string& text, const std::string& source, std::vector<Stub>* stubs,
                     std::string* error) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    // "[json.exception.parse_error.101] parse error at line 3, column 18: syntax error ..."
    std::string what = e.what();
    size_t at = what.find(" at line ");
    size_t colon = what.find(": ", at == std::string::npos ? 0 : at);
    std::string where = at == std::string::npos || colon == std::string::npos
                            ? "byte " + std::to_string(e.byte)
                            : what.substr(at + 4, colon - at - 4);
    *error = source + ": " + where +
             ": not valid JSON: " + (colon == std::string::npos ? what : what.substr(colon + 2));
    return false;
  } catch (const json::out_of_range& e) {
    // "number overflow parsing '1e400'": the number as written.
    const std::string what = e.what();
    const size_t quote = what.find('\'');
    *error = source + ": the number " +
             (quote == std::string::npos ? std::string() : what.substr(quote) + " ") + "is out of range";
    return false;
  }
  try {
    *stubs = read_stubs(root, source);
  } catch (const Bad& bad) {
    *error =
        source + ": at " + (bad.path.empty() ? std::string("the top level") : bad.path) + ": " + bad.text;
    return false;
  } catch (const json::exception& e) {
    *error = source + ": " + e.what();
    return false;
  }
  return true;
}

bool load_stubs_file(const std::string& path, std::vector<Stub>* stubs, std::string* error) {
  std::string text;
  std::string why;
  if (!read_text_file(path, &text, &why)) {
    *error = "cannot read the stubs file " + why;
    return false;
  }
  return load_stubs_text(text, path, stubs, error);
}

}  // namespace tevhost
