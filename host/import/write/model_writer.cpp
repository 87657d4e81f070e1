// The part as a model file: every object written against the model file's
// schema (model/model_schema.h, the one the host reads with), every number
// at full precision: the shortest text that reads back as the same double.
// The part's tolerance is written as data for the plug-in; nothing is
// rounded to it.
#include "write/model_writer.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "model/json_write.h"
#include "model/model_schema.h"
#include "part/overloaded.h"

namespace tevimport {

namespace {

namespace schema = tevhost::schema;

// Writes one Part through the compact tevhost::JsonWriter. members_ is a stack of schema member
// lists, pushed by begin and popped by end in step with the objects opened; arrays push nothing,
// so each key is checked against the innermost open object. A key that the schema does not allow
// there throws logic_error before any of it is written.
class ModelWriter {
 public:
  ModelWriter(const Part& part, std::FILE* out) : part_(part), json_(tevhost::JsonWriter::Layout::kCompact, out) {}

  // The header members come first, then features, edges and surfaces, each as an array; the top
  // object is closed before the flush.
  long long write() {
    begin(schema::kModel);
    member_text("format", "tevhost-model");
    key("version");
    json_.integer(2);
    member_text("name", part_.name);
    member_text("source", part_.source);
    // units is left out entirely when it is empty.
    if (!part_.units.empty()) member_text("units", part_.units);
    member_number("tolerance", part_.tolerance);
    features();
    edges();
    surfaces();
    end();
    // -1 comes only from a failed flush; errors found while writing throw instead.
    return json_.flush() ? json_.written() : -1;
  }

 private:
  // An object with the members the schema gives it; a member it does not
  // list is the writer's mistake.
  void begin(schema::Members members) {
    json_.begin_object();
    members_.push_back(members);
  }
  void end() {
    members_.pop_back();
    json_.end_object();
  }
  void key(const char* name) {
    // members_.back() assumes an open object, so every key must follow a begin; write opens the
    // model object first.
    if (!schema::has(members_.back(), name))
      throw std::logic_error(std::string("the member \"") + name + "\" is not in the model file's schema here");
    json_.key(name);
  }
  // An edge or a surface of the kind of that name: its object, opened with
  // the kind's members, and the member naming the kind.
  void begin_kind(std::span<const schema::Kind> kinds, const char* member, const char* name) {
    // kinds is the schema's list for edges or surfaces, and an unknown name throws logic_error.
    // The kind's members become the check list, and the kind name is written under member ("curve"
    // for edges) as the object's first member.
    const schema::Kind* kind = schema::find(kinds, name);
    if (kind == nullptr) throw std::logic_error(std::string("no kind \"") + name + "\" in the model file's schema");
    begin(kind->members);
    member_text(member, name);
  }

  void number(double x) {
    // Checked before any number reaches the JSON writer, so a non-finite value stops the write
    // with runtime_error.
    if (!std::isfinite(x)) throw std::runtime_error("a number of the model is not finite");
    json_.number(x);
  }
  void point(const Vec3& p) {
    json_.begin_array();
    for (double x : p) number(x);
    json_.end_array();
  }
  void points(const std::vector<Vec3>& list) {
    json_.begin_array();
    for (const Vec3& p : list) point(p);
    json_.end_array();
  }
  void numbers(const std::vector<double>& xs) {
    json_.begin_array();
    for (double x : xs) number(x);
    json_.end_array();
  }
  void member_point(const char* name, const Vec3& p) {
    key(name);
    point(p);
  }
  void member_number(const char* name, double x) {
    key(name);
    number(x);
  }
  void member_numbers(const char* name, const std::vector<double>& xs) {
    key(name);
    numbers(xs);
  }
  void member_text(const char* name, std::string_view s) {
    key(name);
    json_.text(s);
  }
  void member_inward(bool inward) {
    key("inward");
    json_.boolean(inward);
  }
  // Indices are zero-based and names one-based: edge 0 is "E1" and feature 2 is "F3". Contours
  // name edges this way, so the order of part_.edges fixes each edge's name.
  static std::string name_of(char letter, int index) { return letter + std::to_string(index + 1); }

  void features() {
    key("features");
    json_.begin_array();
    for (const Feature& f : part_.features) {
      begin(schema::kFeature);
      key("type");
      json_.integer(f.type);
      member_text("label", f.label);
      end();
    }
    json_.end_array();
  }

  void edges() {
    key("edges");
    json_.begin_array();
    for (const Edge& e : part_.edges) {
      // Each alternative opens the edge's object through begin_kind and writes its own members;
      // the optional tessellation and the end() after the visit close that same object, so every
      // alternative must open exactly one.
      std::visit(Overloaded{
                     [&](const Line& c) {
                       begin_kind(schema::kCurves, "curve", "line");
                       member_point("from", c.from);
                       member_point("to", c.to);
                     },
                     [&](const Arc& c) {
                       begin_kind(schema::kCurves, "curve", "arc");
                       member_point("center", c.center);
                       member_point("from", c.from);
                       member_point("to", c.to);
                       member_point("normal", c.normal);
                     },
                     [&](const Circle& c) {
                       begin_kind(schema::kCurves, "curve", "circle");
                       member_point("center", c.center);
                       member_number("radius", c.radius);
                       member_point("normal", c.normal);
                       member_point("from", c.from);
                     },
                     [&](const Ellipse& c) {
                       begin_kind(schema::kCurves, "curve", "ellipse");
                       member_point("center", c.center);
                       member_point("normal", c.normal);
                       member_point("major_axis", c.major_axis);
                       member_number("major_radius", c.major_radius);
                       member_number("minor_radius", c.minor_radius);
                       member_number("start_angle", c.start_angle);
                       member_number("end_angle", c.end_angle);
                     },
                     [&](const BSplineCurve& c) {
                       begin_kind(schema::kCurves, "curve", "bspline");
                       key("degree");
                       json_.integer(c.degree);
                       key("poles");
                       points(c.poles);
                       member_numbers("knots", c.knots);
                       // weights are written only when there are any.
                       if (!c.weights.empty()) member_numbers("weights", c.weights);
                     },
                 },
                 e.curve);
      // The tessellation, a list of points, is written only when present.
      if (!e.tessellation.empty()) {
        key("tessellation");
        points(e.tessellation);
      }
      end();
    }
    json_.end_array();
  }

  // The same name picks the schema's members for the surface and is written as its kind, so the
  // two cannot disagree.
  static const char* kind_name(const SurfaceGeometry& g) {
    return std::visit(Overloaded{
                          [](const Plane&) { return "plane"; },
                          [](const Cylinder&) { return "cylinder"; },
                          [](const Cone&) { return "cone"; },
                          [](const Sphere&) { return "sphere"; },
                          [](const Torus&) { return "torus"; },
                          [](const BSplineSurface&) { return "bspline"; },
                      },
                      g);
  }

  void surface_geometry(const SurfaceGeometry& g) {
    // Writes only the geometry members, into the surface object that surfaces has already opened
    // with this kind's member list.
    std::visit(Overloaded{
                   [&](const Plane& s) {
                     member_point("origin", s.origin);
                     member_point("normal", s.normal);
                     member_point("x_axis", s.x_axis);
                   },
                   [&](const Cylinder& s) {
                     member_point("origin", s.origin);
                     member_point("axis", s.axis);
                     member_point("x_axis", s.x_axis);
                     member_number("radius", s.radius);
                     // inward is written for each curved analytic kind; a plane has none.
                     member_inward(s.inward);
                   },
                   [&](const Cone& s) {
                     member_point("origin", s.origin);
                     member_point("axis", s.axis);
                     member_point("x_axis", s.x_axis);
                     member_number("radius", s.radius);
                     member_number("half_angle", s.half_angle);
                     member_inward(s.inward);
                   },
                   [&](const Sphere& s) {
                     member_point("center", s.center);
                     member_point("axis", s.axis);
                     member_point("x_axis", s.x_axis);
                     member_number("radius", s.radius);
                     member_inward(s.inward);
                   },
                   [&](const Torus& s) {
                     member_point("center", s.center);
                     member_point("axis", s.axis);
                     member_point("x_axis", s.x_axis);
                     member_number("major_radius", s.major_radius);
                     member_number("minor_radius", s.minor_radius);
                     member_inward(s.inward);
                   },
                   [&](const BSplineSurface& s) {
                     key("degree_u");
                     json_.integer(s.degree_u);
                     key("degree_v");
                     json_.integer(s.degree_v);
                     key("poles");
                     // Poles nest three deep: rows, then points, then coordinates; weights are
                     // written likewise, as rows of numbers.
                     json_.begin_array();
                     for (const auto& row : s.poles) points(row);
                     json_.end_array();
                     member_numbers("knots_u", s.knots_u);
                     member_numbers("knots_v", s.knots_v);
                     if (!s.weights.empty()) {
                       key("weights");
                       json_.begin_array();
                       for (const auto& row : s.weights) numbers(row);
                       json_.end_array();
                     }
                     // flip is written only when it is true.
                     if (s.flip) {
                       key("flip");
                       json_.boolean(true);
                     }
                   },
               },
               g);
  }

  void surfaces() {
    key("surfaces");
    json_.begin_array();
    for (const Surface& s : part_.surfaces) {
      const char* kind = kind_name(s.geometry);
      // Opens the surface with its kind's members, then writes feature and kind before the
      // geometry members.
      begin(schema::find(schema::kSurfaces, kind)->members);
      // s.feature is an index into part_.features, written as that feature's name.
      member_text("feature", name_of('F', s.feature));
      member_text("kind", kind);
      surface_geometry(s.geometry);
      key("contours");
      json_.begin_array();
      for (const auto& contour : s.contours) {
        json_.begin_array();
        // Each contour is an array of edge names; its ints are indices into part_.edges.
        for (int e : contour) json_.text(name_of('E', e));
        json_.end_array();
      }
      json_.end_array();
      // pick_uv, when set, is written as a pair of numbers.
      if (s.pick_uv) {
        key("pick_uv");
        json_.begin_array();
        number((*s.pick_uv)[0]);
        number((*s.pick_uv)[1]);
        json_.end_array();
      }
      // The mesh goes out only when it has triangles. It is its own schema object, so keys are
      // checked against kMesh until its end; each triangle is an array of integers.
      if (!s.mesh.triangles.empty()) {
        key("mesh");
        begin(schema::kMesh);
        key("points");
        points(s.mesh.points);
        key("triangles");
        json_.begin_array();
        for (const auto& t : s.mesh.triangles) {
          json_.begin_array();
          for (int i : t) json_.integer(i);
          json_.end_array();
        }
        json_.end_array();
        end();
      }
      end();
    }
    json_.end_array();
  }

  // Held by reference: the part must outlive the writer, which write_model keeps within one call.
  const Part& part_;
  tevhost::JsonWriter json_;
  std::vector<schema::Members> members_;
};

}  // namespace

// A fresh writer for each call, so members_ starts empty.
long long write_model(const Part& part, std::FILE* out) { return ModelWriter(part, out).write(); }

}  // namespace tevimport
