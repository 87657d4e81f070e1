// Model files: the host's model as JSON (docs/host-models.md). Reading
// checks everything a plug-in could trip over later: every member's type,
// every reference, unknown members (most often a misspelt name), and the
// geometry of arcs; an error names the place in the file.
#include "model/model_json.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "base/text_util.h"

namespace tevhost {

namespace {

using nlohmann::json;

// Larger numbers are taken for mistakes: they would swamp every other
// coordinate of the picture and the host's tolerances.
constexpr double kMaxCoordinate = 1e9;

// An error at a place in the file: "edges[2].center".
struct Bad {
  // Empty for the top level; load_model_text prints an empty path as "the top level" and puts the
  // text after a colon.
  std::string path;
  std::string text;
};

// Names a value's JSON type in words for error messages; integer, unsigned and floating numbers
// all read as "a number", since whoever writes the file sees no difference between them.
std::string kind_of(const json& j) {
  switch (j.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "true or false";
    case json::value_t::string:
      return "a text";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      return "a number";
    case json::value_t::array:
      return "an array";
    case json::value_t::object:
      return "an object";
    default:
      return "something else";
  }
}

// Reading one object: its members by name, each taken once; whatever is
// left over at the end is an unknown member.
class Reader {
 public:
  // Refuses anything but an object at once, so every lookup below works on an object; the path is
  // "" for the top level and "edges[2]" or the like for items.
  Reader(const json& j, std::string path) : j_(j), path_(std::move(path)) {
    if (!j.is_object()) throw Bad{path_, "expected an object, found " + kind_of(j)};
  }

  const std::string& path() const { return path_; }
  // The path of a member: "edges[2]" and "center" give "edges[2].center"; at the top level the key
  // alone.
  std::string at(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }
  bool has(const std::string& key) const { return j_.contains(key); }

  // Marks the key as read before looking it up, then throws when the object lacks it; that error
  // names the enclosing object, not the missing member's own path.
  const json& member(const std::string& key) {
    taken_.insert(key);
    if (!j_.contains(key))
      throw Bad{path_.empty() ? "the top level" : path_, "the member \"" + key + "\" is missing"};
    return j_.at(key);
  }

  std::string text(const std::string& key) {
    const json& v = member(key);
    if (!v.is_string()) throw Bad{at(key), "expected a text, found " + kind_of(v)};
    return v.get<std::string>();
  }
  // An absent key is still marked as taken, through the comma expression, and the fallback
  // returned; done() walks only members that are present, so the mark changes nothing there.
  std::string text_or(const std::string& key, const std::string& fallback) {
    return has(key) ? text(key) : (taken_.insert(key), fallback);
  }
  // Any JSON number is read as a double; the negated test also turns away NaN, because every
  // comparison with NaN is false.
  double number(const std::string& key) {
    const json& v = member(key);
    if (!v.is_number()) throw Bad{at(key), "expected a number, found " + kind_of(v)};
    double d = v.get<double>();
    if (!(std::fabs(d) <= kMaxCoordinate)) throw Bad{at(key), "the number must lie within -1e9 and 1e9"};
    return d;
  }
  // Only values the parser stored as whole numbers pass, so 3.0 is refused; the range is
  // symmetric, -2147483647 to 2147483647, which leaves out the lowest 32-bit int.
  int integer(const std::string& key) {
    const json& v = member(key);
    if (!v.is_number_integer()) throw Bad{at(key), "expected a whole number, found " + kind_of(v)};
    long long i = v.get<long long>();
    if (i < -2147483647LL || i > 2147483647LL) throw Bad{at(key), "the number does not fit 32 bits"};
    return static_cast<int>(i);
  }
  // A missing key gives the fallback; a present one must be a JSON boolean, so 1 or "true" are
  // refused.
  bool flag_or(const std::string& key, bool fallback) {
    if (!has(key)) return fallback;
    const json& v = member(key);
    if (!v.is_boolean()) throw Bad{at(key), "expected true or false, found " + kind_of(v)};
    return v.get<bool>();
  }
  Vec3 vec(const std::string& key) { return vec_of(member(key), at(key)); }
  // The fallback is used only when the key is absent; a present but malformed value still throws.
  Vec3 vec_or(const std::string& key, const Vec3& fallback) { return has(key) ? vec(key) : fallback; }
  const json& array(const std::string& key) {
    const json& v = member(key);
    if (!v.is_array()) throw Bad{at(key), "expected an array, found " + kind_of(v)};
    return v;
  }

  // Static so that arrays of points can read their elements with it; a bad coordinate is reported
  // at its own place, such as "edges[4].points[1][2]", under the same limit as number().
  static Vec3 vec_of(const json& v, const std::string& path) {
    if (!v.is_array() || v.size() != 3)
      throw Bad{path, "expected an array of 3 numbers (x, y, z), found " +
                          (v.is_array() ? "an array of " + std::to_string(v.size()) : kind_of(v))};
    Vec3 out;
    for (int i = 0; i < 3; ++i) {
      if (!v[i].is_number())
        throw Bad{path + "[" + std::to_string(i) + "]", "expected a number, found " + kind_of(v[i])};
      out[i] = v[i].get<double>();
      if (!(std::fabs(out[i]) <= kMaxCoordinate))
        throw Bad{path + "[" + std::to_string(i) + "]", "a coordinate must lie within -1e9 and 1e9"};
    }
    return out;
  }

  // Every member of the object must have been read.
  void done(const char* known) const {
    // Walks the object's own members, so keys that were marked but are absent never matter; the
    // first unread one is an error that lists the members known for this object.
    for (auto it = j_.begin(); it != j_.end(); ++it)
      if (!taken_.count(it.key()))
        throw Bad{at(it.key()), "unknown member \"" + it.key() + "\" (known here: " + known + ")"};
  }

 private:
  const json& j_;
  std::string path_;
  std::set<std::string> taken_;
};

// "edges" and 2 give "edges[2]".
std::string index_path(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

// "E12" -> 11 when the model has that many; else an error at the path.
int reference(const json& v, const std::string& path, char letter, size_t count, const char* what) {
  // A name must be a JSON string: the letter, then a decimal number.
  if (!v.is_string())
    throw Bad{path,
              std::string("expected the name of ") + what + " (\"" + letter + "1\"...), found " + kind_of(v)};
  std::string name = v.get<std::string>();
  size_t n = 0;
  // name[1] != '0' turns away "E0" and "E07", so each item has one spelling only.
  bool ok = name.size() >= 2 && name[0] == letter && name[1] != '0';
  for (size_t i = 1; ok && i < name.size(); ++i) {
    // Stops once n passes 1e8, before another digit could make it overflow; such a name is
    // refused.
    if (name[i] < '0' || name[i] > '9' || n > 100000000)
      ok = false;
    else
      n = n * 10 + static_cast<size_t>(name[i] - '0');
  }
  // For "E12" with count 20, n is 12 and the result below is 11, the zero-based index; "E21" fails
  // with "the model has E1 to E20".
  if (!ok || n < 1 || n > count) {
    std::string range =
        count == 0 ? std::string("the model has none")
                   : std::string("the model has ") + letter + "1 to " + letter + std::to_string(count);
    throw Bad{path, tevhost::quoted(name) + " names no " + what + " (" + range + ")"};
  }
  return static_cast<int>(n - 1);
}

// Reads one item of "edges": the curve member decides which other members are read, and geometry
// that cannot make the curve is refused here rather than left to finish().
Edge read_edge(const json& j, const std::string& path) {
  Reader r(j, path);
  Edge e;
  e.label = r.text_or("label", "");
  std::string curve = r.text("curve");
  std::string why;
  if (curve == "line") {
    e.curve.kind = CurveKind::kLine;
    e.curve.from = r.vec("from");
    e.curve.to = r.vec("to");
    // Only ends that are exactly equal are refused here.
    if (length(e.curve.to - e.curve.from) == 0) throw Bad{path, "the line starts where it ends"};
  } else if (curve == "arc") {
    // make_arc works out the arc from its centre and ends and fills the curve, or puts the reason
    // in why; the normal is +Z unless given.
    if (!make_arc(r.vec("center"), r.vec("from"), r.vec("to"), r.vec_or("normal", {0, 0, 1}), &e.curve, &why))
      throw Bad{path, "not an arc: " + why};
  } else if (curve == "circle") {
    if (!make_circle(r.vec("center"), r.number("radius"), r.vec_or("normal", {0, 0, 1}), &e.curve, &why))
      throw Bad{path, "not a circle: " + why};
  } else if (curve == "spline") {
    e.curve.kind = CurveKind::kSpline;
    const json& points = r.array("points");
    for (size_t i = 0; i < points.size(); ++i)
      e.curve.points.push_back(Reader::vec_of(points[i], index_path(r.at("points"), i)));
    // Checked after all points are read, so a bad point is reported before a short list.
    if (e.curve.points.size() < 2) throw Bad{r.at("points"), "a spline needs at least 2 points"};
  } else {
    throw Bad{r.at("curve"), "unknown curve " + tevhost::quoted(curve) +
                                 " (known: \"line\", \"arc\", \"circle\", \"spline\")"};
  }
  // An empty array is accepted and still sets has_tessellation, giving an edge whose tessellation
  // has no points.
  if (r.has("tessellation")) {
    const json& points = r.array("tessellation");
    e.has_tessellation = true;
    for (size_t i = 0; i < points.size(); ++i)
      e.tessellation.push_back(Reader::vec_of(points[i], index_path(r.at("tessellation"), i)));
  }
  // Unknown curves have already thrown, so the last list belongs to "spline"; the list only fills
  // the error message.
  r.done(curve == "line"     ? "curve, label, from, to, tessellation"
         : curve == "arc"    ? "curve, label, center, from, to, normal, tessellation"
         : curve == "circle" ? "curve, label, center, radius, normal, tessellation"
                             : "curve, label, points, tessellation");
  return e;
}

// Reads one item of "surfaces". Its contours are appended to model->contours as they are read, so
// contour indices run across all surfaces in file order, and s.contours keeps those indices;
// features and edges are the counts that bound references.
Surface read_surface(const json& j, const std::string& path, size_t features, size_t edges, Model* model) {
  Reader r(j, path);
  Surface s;
  s.label = r.text_or("label", "");
  // The feature is named "F1" upward and stored as a zero-based index.
  s.feature = reference(r.member("feature"), r.at("feature"), 'F', features, "feature");
  std::string kind = r.text("kind");
  // The members this kind allows, handed to done() at the end.
  const char* known = "";
  if (kind == "plane") {
    s.kind = SurfaceKind::kPlane;
    s.origin = r.vec("origin");
    s.normal = r.vec("normal");
    if (length(s.normal) == 0) throw Bad{r.at("normal"), "the normal has no length"};
    known = "kind, label, feature, contours, pick_uv, origin, normal";
  } else if (kind == "cylinder") {
    s.kind = SurfaceKind::kCylinder;
    s.origin = r.vec("origin");
    s.normal = r.vec("axis");
    if (length(s.normal) == 0) throw Bad{r.at("axis"), "the axis has no length"};
    s.radius = r.number("radius");
    if (!(s.radius > 0)) throw Bad{r.at("radius"), "the radius must be above 0"};
    s.inward = r.flag_or("inward", false);
    known = "kind, label, feature, contours, pick_uv, origin, axis, radius, inward";
  } else if (kind == "extrusion") {
    s.kind = SurfaceKind::kExtrusion;
    s.profile = reference(r.member("profile"), r.at("profile"), 'E', edges, "edge");
    s.direction = r.vec("direction");
    if (length(s.direction) == 0) throw Bad{r.at("direction"), "the direction has no length"};
    s.flip = r.flag_or("flip", false);
    known = "kind, label, feature, contours, pick_uv, profile, direction, flip";
  } else {
    throw Bad{r.at("kind"), "unknown surface kind " + tevhost::quoted(kind) +
                                " (known: \"plane\", \"cylinder\", \"extrusion\")"};
  }
  const json& contours = r.array("contours");
  // Every surface needs a contour and every contour an edge, since finish() checks each contour as
  // a closed run of edges.
  if (contours.empty()) throw Bad{r.at("contours"), "a surface needs at least one contour"};
  for (size_t c = 0; c < contours.size(); ++c) {
    std::string cpath = index_path(r.at("contours"), c);
    if (!contours[c].is_array())
      throw Bad{cpath, "expected an array of edge names, found " + kind_of(contours[c])};
    if (contours[c].empty()) throw Bad{cpath, "a contour needs at least one edge"};
    Contour contour;
    for (size_t k = 0; k < contours[c].size(); ++k)
      contour.edges.push_back(reference(contours[c][k], index_path(cpath, k), 'E', edges, "edge"));
    model->contours.push_back(std::move(contour));
    // The contour just pushed is the last one, so its index is size - 1.
    s.contours.push_back(static_cast<int>(model->contours.size()) - 1);
  }
  if (r.has("pick_uv")) {
    const json& uv = r.array("pick_uv");
    // Both elements must be JSON numbers; has_pick_uv then tells finish() to keep this point
    // instead of working one out.
    if (uv.size() != 2 || !uv[0].is_number() || !uv[1].is_number())
      throw Bad{r.at("pick_uv"), "expected an array of 2 numbers (u, v)"};
    s.has_pick_uv = true;
    s.pick_uv = {uv[0].get<double>(), uv[1].get<double>()};
  }
  r.done(known);
  return s;
}

// Top-level members are checked, unknown ones included, before any item is read; features, edges
// and surfaces follow in that order, and the sizes of the arrays as written bound the names
// surfaces may use.
Model read_model(const json& j) {
  Reader r(j, "");
  Model m;
  m.name = r.text_or("name", "unnamed model");
  // format and version may be left out; when present they must be exactly "tevhost-model" and 1.
  if (r.has("format")) {
    std::string format = r.text("format");
    if (format != "tevhost-model")
      throw Bad{"format", "expected \"tevhost-model\", found " + tevhost::quoted(format)};
  }
  if (r.has("version")) {
    int version = r.integer("version");
    if (version != 1) throw Bad{"version", "this host reads version 1, not " + std::to_string(version)};
  }
  const json& features = r.array("features");
  const json& edges = r.array("edges");
  const json& surfaces = r.array("surfaces");
  r.done("format, version, name, features, edges, surfaces");

  for (size_t i = 0; i < features.size(); ++i) {
    Reader f(features[i], index_path("features", i));
    Feature feature;
    feature.type = f.integer("type");
    feature.label = f.text_or("label", "");
    f.done("type, label");
    m.features.push_back(std::move(feature));
  }
  for (size_t i = 0; i < edges.size(); ++i) m.edges.push_back(read_edge(edges[i], index_path("edges", i)));
  for (size_t i = 0; i < surfaces.size(); ++i)
    m.surfaces.push_back(
        read_surface(surfaces[i], index_path("surfaces", i), features.size(), edges.size(), &m));
  return m;
}

// 1-based line and column of a byte offset.
std::string line_column(const std::string& text, size_t offset) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Coordinates as written: rounded to 1e-9, so that evaluated points (an
// arc's ends) read as the numbers they stand for.
double tidy(double v) {
  // 1/3 becomes 0.333333333; a result of -0.0 compares equal to 0 and is returned as 0.0, so tiny
  // negative noise prints without a minus sign.
  double r = std::round(v * 1e9) / 1e9;
  return r == 0 ? 0.0 : r;
}
nlohmann::ordered_json vec_json(const Vec3& v) {
  return nlohmann::ordered_json::array({tidy(v[0]), tidy(v[1]), tidy(v[2])});
}

// The JSON of a model file, built as the parser reads it, keeping the
// path of the value being read so that a number out of range (which the
// parser refuses before any member is taken) is reported at its place.
class Builder : public nlohmann::json_sax<json> {
 public:
  // The parsed document, built in place as the parser's events arrive.
  json root;
  // A parse error: the place for a number out of range, else the byte.
  bool failed = false;
  // Set only for error 406; error_path then holds where the number stood.
  bool out_of_range = false;
  std::string error_path, error_text;
  // The parser's position at the failure, in bytes.
  size_t error_byte = 0;

  // Each scalar event stores its value at the current place; returning true lets parsing go on.
  bool null() override { return put(nullptr); }
  bool boolean(bool v) override { return put(v); }
  bool number_integer(number_integer_t v) override { return put(v); }
  bool number_unsigned(number_unsigned_t v) override { return put(v); }
  bool number_float(number_float_t v, const string_t&) override { return put(v); }
  bool string(string_t& v) override { return put(v); }
  bool binary(binary_t& v) override { return put(json::binary(v)); }
  bool start_object(std::size_t) override { return open(json::object()); }
  // Remembers the key on the innermost open object; the next value event puts its value under it.
  bool key(string_t& k) override {
    open_.back().key = k;
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(json::array()); }
  bool end_array() override { return close(); }
  // Returning false stops the parse; the path is taken now, while open_ still describes where the
  // bad number stood.
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override {
    failed = true;
    error_byte = position;
    error_text = e.what();
    // 406: the number does not fit a double ("1e400").
    out_of_range = e.id == 406;
    if (out_of_range) error_path = next_path();
    return false;
  }

 private:
  struct Open {
    json* value;
    std::string key;
  };

  // The path of the value that comes next: "edges[2].to[0]".
  std::string next_path() const {
    // With open_ holding the root object (key "edges"), the edges array with 3 items, an edge
    // object (key "to") and its array with 1 item, the path is "edges[2].to[1]": the outer array's
    // last item is being read, and the innermost array gets index 1 next.
    std::string path;
    for (size_t i = 0; i < open_.size(); ++i) {
      const Open& o = open_[i];
      // An array holds the value being read last, or (the innermost) gets
      // the next value at its end.
      if (o.value->is_array())
        path += "[" + std::to_string(o.value->size() - (i + 1 < open_.size() ? 1 : 0)) + "]";
      else
        path += (path.empty() ? "" : ".") + o.key;
    }
    return path;
  }
  // Puts a value where the innermost open container wants it: as the root when none is open, at
  // the end of an array, or under the last key of an object, where a repeated key replaces the
  // earlier value. The returned pointer stays usable while the value is open, since its container
  // gets nothing new until that value closes.
  json* place(json v) {
    if (open_.empty()) {
      root = std::move(v);
      return &root;
    }
    json& container = *open_.back().value;
    if (container.is_array()) {
      container.push_back(std::move(v));
      return &container.back();
    }
    json& slot = container[open_.back().key];
    slot = std::move(v);
    return &slot;
  }
  bool put(json v) {
    place(std::move(v));
    return true;
  }
  // The new container is placed first and then opened, so the values that follow go inside it.
  bool open(json v) {
    json* at = place(std::move(v));
    open_.push_back({at, {}});
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  std::vector<Open> open_;
};

}  // namespace

// Parses, reads and checks in turn, and fills *model only at the end, so any failure leaves it as
// it was; each failing stage writes one message that starts with source.
bool load_model_text(const std::string& text, const std::string& source, Model* model, std::string* error) {
  Builder builder;
  json::sax_parse(text, &builder);
  if (builder.failed && builder.out_of_range) {
    // "number overflow parsing '1e400'": the number as written.
    std::string what = builder.error_text;
    // Keeps the number from the first quote on, quotes included; a message without a quote leaves
    // the number out.
    size_t quote = what.find('\'');
    std::string number = quote == std::string::npos ? std::string() : what.substr(quote);
    *error = source + ": at " +
             (builder.error_path.empty() ? std::string("the top level") : builder.error_path) +
             ": the number " + number + " is out of range";
    return false;
  }
  if (builder.failed) {
    // The parser's own message ends with what it expected; keep that part.
    std::string what = builder.error_text;
    // Drops the parser's leading text up to the ": " that follows "column ", keeping what comes
    // after; without such a colon the whole message is kept.
    size_t column = what.find("column ");
    size_t colon = what.find(": ", column == std::string::npos ? 0 : column);
    std::string detail = colon == std::string::npos ? what : what.substr(colon + 2);
    // line_column is given one byte before the parser's position, held at 0.
    size_t at = builder.error_byte == 0 ? 0 : builder.error_byte - 1;
    *error = source + ": " + line_column(text, at) + ": not valid JSON: " + detail;
    return false;
  }
  Model m;
  try {
    m = read_model(builder.root);
  } catch (const Bad& bad) {
    *error =
        source + ": at " + (bad.path.empty() ? std::string("the top level") : bad.path) + ": " + bad.text;
    return false;
  }
  ModelFault fault;
  // finish() places contour faults by surface, contour and position; surface 3, contour 1,
  // position 2 become the path "surfaces[3].contours[1][2]".
  if (!m.finish(&fault)) {
    if (fault.surface < 0) {
      *error = source + ": the model does not hold together: " + fault.text;
    } else {
      std::string path = index_path("surfaces", static_cast<size_t>(fault.surface));
      if (fault.contour >= 0) path = index_path(path + ".contours", static_cast<size_t>(fault.contour));
      if (fault.position >= 0) path = index_path(path, static_cast<size_t>(fault.position));
      *error = source + ": at " + path + ": " + fault.text;
    }
    return false;
  }
  *model = std::move(m);
  return true;
}

// The reason in why is not used; the message names only the path.
bool load_model_file(const std::string& path, Model* model, std::string* error) {
  std::string text, why;
  if (!read_text_file(path, &text, &why)) {
    *error = "cannot open the model file " + tevhost::quoted(path);
    return false;
  }
  return load_model_text(text, path, model, error);
}

namespace {

// One value on one line, with a blank after every ':' and ','.
std::string one_line(const nlohmann::ordered_json& j) {
  // Object keys are dumped as JSON strings so they come out quoted and escaped; scalars are dumped
  // as they are.
  if (j.is_object()) {
    std::string out = "{";
    for (auto it = j.begin(); it != j.end(); ++it)
      out += (it == j.begin() ? "" : ", ") + nlohmann::ordered_json(it.key()).dump() + ": " +
             one_line(it.value());
    return out + "}";
  }
  if (j.is_array()) {
    std::string out = "[";
    for (size_t i = 0; i < j.size(); ++i) out += (i ? ", " : "") + one_line(j[i]);
    return out + "]";
  }
  return j.dump();
}

}  // namespace

// Builds an ordered_json so members keep the order written here, then prints it by hand below;
// labels, tessellations, flags and pick_uv are written only when set, and references use the names
// finish() gave.
std::string model_to_json(const Model& m) {
  using json = nlohmann::ordered_json;
  json j = json::object();
  j["format"] = "tevhost-model";
  j["version"] = 1;
  j["name"] = m.name;
  j["features"] = json::array();
  for (const Feature& f : m.features) {
    json o = {{"type", f.type}};
    if (!f.label.empty()) o["label"] = f.label;
    j["features"].push_back(o);
  }
  j["edges"] = json::array();
  for (const Edge& e : m.edges) {
    const Curve& c = e.curve;
    json o = {{"curve", c.kind_name()}};
    switch (c.kind) {
      case CurveKind::kLine:
        o["from"] = vec_json(c.from);
        o["to"] = vec_json(c.to);
        break;
      case CurveKind::kArc:
        o["center"] = vec_json(c.center);
        // An arc is written from its evaluated ends at parameters 0 and 1 and the normal axis1 x
        // axis2; tidy() keeps those computed numbers free of rounding noise.
        o["from"] = vec_json(c.point(0));
        o["to"] = vec_json(c.point(1));
        o["normal"] = vec_json(cross(c.axis1, c.axis2));
        break;
      case CurveKind::kCircle:
        o["center"] = vec_json(c.center);
        o["radius"] = c.radius;
        o["normal"] = vec_json(cross(c.axis1, c.axis2));
        break;
      case CurveKind::kSpline:
        o["points"] = json::array();
        for (const Vec3& p : c.points) o["points"].push_back(vec_json(p));
        break;
    }
    if (e.has_tessellation) {
      o["tessellation"] = json::array();
      for (const Vec3& p : e.tessellation) o["tessellation"].push_back(vec_json(p));
    }
    if (!e.label.empty()) o["label"] = e.label;
    j["edges"].push_back(o);
  }
  j["surfaces"] = json::array();
  for (const Surface& s : m.surfaces) {
    json o = json::object();
    // at() throws std::out_of_range for an index outside the list.
    o["feature"] = m.features.at(s.feature).name;
    switch (s.kind) {
      case SurfaceKind::kPlane:
        o["kind"] = "plane";
        o["origin"] = vec_json(s.origin);
        o["normal"] = vec_json(s.normal);
        break;
      case SurfaceKind::kCylinder:
        o["kind"] = "cylinder";
        o["origin"] = vec_json(s.origin);
        o["axis"] = vec_json(s.normal);
        o["radius"] = s.radius;
        if (s.inward) o["inward"] = true;
        break;
      case SurfaceKind::kExtrusion:
        o["kind"] = "extrusion";
        o["profile"] = m.edges.at(s.profile).name;
        o["direction"] = vec_json(s.direction);
        if (s.flip) o["flip"] = true;
        break;
    }
    o["contours"] = json::array();
    // Each contour is written as its edges' names, looked up through the model-wide contour list.
    for (int c : s.contours) {
      json loop = json::array();
      for (int e : m.contours.at(c).edges) loop.push_back(m.edges.at(e).name);
      o["contours"].push_back(loop);
    }
    if (s.has_pick_uv) o["pick_uv"] = json::array({s.pick_uv[0], s.pick_uv[1]});
    if (!s.label.empty()) o["label"] = s.label;
    j["surfaces"].push_back(o);
  }
  // The lists one item a line, the way people write these files.
  std::string out = "{\n";
  // Top-level arrays get one item per line, indented four blanks, between "[" and "]" lines; other
  // members are dumped inline.
  for (auto it = j.begin(); it != j.end(); ++it) {
    out += "  " + json(it.key()).dump() + ": ";
    if (it.value().is_array()) {
      out += "[\n";
      for (size_t i = 0; i < it.value().size(); ++i)
        out += "    " + one_line(it.value()[i]) + (i + 1 < it.value().size() ? ",\n" : "\n");
      out += "  ]";
    } else {
      out += it.value().dump();
    }
    // No comma after the last member.
    out += std::next(it) == j.end() ? "\n" : ",\n";
  }
  return out + "}\n";
}

}  // namespace tevhost
