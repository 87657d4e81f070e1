#include "write/model_writer.h"

#include <string>

#include "part/overloaded.h"
#include "write/json_out.h"

namespace tevimport {

namespace {

class ModelWriter {
 public:
  ModelWriter(const Part& part, std::FILE* out)
      : part_(part),
        json_(out),
        // Lengths to a tenth of the tolerance, so that ends that meet still
        // meet when read back; mesh points to a hundredth of the deflection.
        length_decimals_(decimals_for_step(part.tolerance / 10)),
        mesh_decimals_(part.mesh_deflection > 0 ? decimals_for_step(part.mesh_deflection / 100)
                                                : length_decimals_) {}

  long long write() {
    json_.begin_object();
    json_.key("format");
    json_.text("tevhost-model");
    json_.key("version");
    json_.integer(2);
    json_.key("name");
    json_.text(part_.name);
    json_.key("source");
    json_.text(part_.source);
    if (!part_.units.empty()) {
      json_.key("units");
      json_.text(part_.units);
    }
    json_.key("tolerance");
    json_.number(part_.tolerance);
    features();
    edges();
    surfaces();
    json_.end_object();
    return json_.flush() ? json_.written() : -1;
  }

 private:
  void point(const Vec3& p, int decimals) {
    json_.begin_array();
    for (double x : p) json_.fixed(x, decimals);
    json_.end_array();
  }
  void member_point(const char* name, const Vec3& p) {
    json_.key(name);
    point(p, length_decimals_);
  }
  // Unit vectors: twelve decimals, so that rounding noise such as 2e-16
  // reads as the 0 it is.
  void member_vector(const char* name, const Vec3& v) {
    json_.key(name);
    point(v, 12);
  }
  void member_length(const char* name, double x) {
    json_.key(name);
    json_.fixed(x, length_decimals_);
  }
  void member_number(const char* name, double x) {
    json_.key(name);
    json_.number(x);
  }
  void member_numbers(const char* name, const std::vector<double>& xs) {
    json_.key(name);
    json_.begin_array();
    for (double x : xs) json_.number(x);
    json_.end_array();
  }
  void member_text(const char* name, const char* s) {
    json_.key(name);
    json_.text(s);
  }
  void member_inward(bool inward) {
    json_.key("inward");
    json_.boolean(inward);
  }
  void mesh_points(const char* name, const std::vector<Vec3>& points) {
    json_.key(name);
    json_.begin_array();
    for (const Vec3& p : points) point(p, mesh_decimals_);
    json_.end_array();
  }
  static std::string name_of(char letter, int index) { return letter + std::to_string(index + 1); }

  void features() {
    json_.key("features");
    json_.begin_array();
    for (const Feature& f : part_.features) {
      json_.begin_object();
      json_.key("type");
      json_.integer(f.type);
      json_.key("label");
      json_.text(f.label);
      json_.end_object();
    }
    json_.end_array();
  }

  void edges() {
    json_.key("edges");
    json_.begin_array();
    for (const Edge& e : part_.edges) {
      json_.begin_object();
      std::visit(Overloaded{
                     [&](const Line& c) {
                       member_text("curve", "line");
                       member_point("from", c.from);
                       member_point("to", c.to);
                     },
                     [&](const Arc& c) {
                       member_text("curve", "arc");
                       member_point("center", c.center);
                       member_point("from", c.from);
                       member_point("to", c.to);
                       member_vector("normal", c.normal);
                     },
                     [&](const Circle& c) {
                       member_text("curve", "circle");
                       member_point("center", c.center);
                       member_length("radius", c.radius);
                       member_vector("normal", c.normal);
                       member_point("from", c.from);
                     },
                     [&](const Ellipse& c) {
                       member_text("curve", "ellipse");
                       member_point("center", c.center);
                       member_vector("normal", c.normal);
                       member_vector("major_axis", c.major_axis);
                       member_length("major_radius", c.major_radius);
                       member_length("minor_radius", c.minor_radius);
                       member_number("start_angle", c.start_angle);
                       member_number("end_angle", c.end_angle);
                     },
                     [&](const BSplineCurve& c) {
                       member_text("curve", "bspline");
                       json_.key("degree");
                       json_.integer(c.degree);
                       json_.key("poles");
                       json_.begin_array();
                       for (const Vec3& p : c.poles) point(p, length_decimals_);
                       json_.end_array();
                       member_numbers("knots", c.knots);
                       if (!c.weights.empty()) member_numbers("weights", c.weights);
                     },
                 },
                 e.curve);
      if (!e.tessellation.empty()) mesh_points("tessellation", e.tessellation);
      json_.end_object();
    }
    json_.end_array();
  }

  void surface_geometry(const SurfaceGeometry& g) {
    std::visit(Overloaded{
                   [&](const Plane& s) {
                     member_text("kind", "plane");
                     member_point("origin", s.origin);
                     member_vector("normal", s.normal);
                     member_vector("x_axis", s.x_axis);
                   },
                   [&](const Cylinder& s) {
                     member_text("kind", "cylinder");
                     member_point("origin", s.origin);
                     member_vector("axis", s.axis);
                     member_vector("x_axis", s.x_axis);
                     member_length("radius", s.radius);
                     member_inward(s.inward);
                   },
                   [&](const Cone& s) {
                     member_text("kind", "cone");
                     member_point("origin", s.origin);
                     member_vector("axis", s.axis);
                     member_vector("x_axis", s.x_axis);
                     member_length("radius", s.radius);
                     member_number("half_angle", s.half_angle);
                     member_inward(s.inward);
                   },
                   [&](const Sphere& s) {
                     member_text("kind", "sphere");
                     member_point("center", s.center);
                     member_vector("axis", s.axis);
                     member_vector("x_axis", s.x_axis);
                     member_length("radius", s.radius);
                     member_inward(s.inward);
                   },
                   [&](const Torus& s) {
                     member_text("kind", "torus");
                     member_point("center", s.center);
                     member_vector("axis", s.axis);
                     member_vector("x_axis", s.x_axis);
                     member_length("major_radius", s.major_radius);
                     member_length("minor_radius", s.minor_radius);
                     member_inward(s.inward);
                   },
                   [&](const BSplineSurface& s) {
                     member_text("kind", "bspline");
                     json_.key("degree_u");
                     json_.integer(s.degree_u);
                     json_.key("degree_v");
                     json_.integer(s.degree_v);
                     json_.key("poles");
                     json_.begin_array();
                     for (const auto& row : s.poles) {
                       json_.begin_array();
                       for (const Vec3& p : row) point(p, length_decimals_);
                       json_.end_array();
                     }
                     json_.end_array();
                     member_numbers("knots_u", s.knots_u);
                     member_numbers("knots_v", s.knots_v);
                     if (!s.weights.empty()) {
                       json_.key("weights");
                       json_.begin_array();
                       for (const auto& row : s.weights) {
                         json_.begin_array();
                         for (double w : row) json_.number(w);
                         json_.end_array();
                       }
                       json_.end_array();
                     }
                     if (s.flip) {
                       json_.key("flip");
                       json_.boolean(true);
                     }
                   },
               },
               g);
  }

  void surfaces() {
    json_.key("surfaces");
    json_.begin_array();
    for (const Surface& s : part_.surfaces) {
      json_.begin_object();
      json_.key("feature");
      json_.text(name_of('F', s.feature));
      surface_geometry(s.geometry);
      json_.key("contours");
      json_.begin_array();
      for (const auto& contour : s.contours) {
        json_.begin_array();
        for (int e : contour) json_.text(name_of('E', e));
        json_.end_array();
      }
      json_.end_array();
      if (s.pick_uv) {
        json_.key("pick_uv");
        json_.begin_array();
        json_.number((*s.pick_uv)[0]);
        json_.number((*s.pick_uv)[1]);
        json_.end_array();
      }
      if (!s.mesh.triangles.empty()) {
        json_.key("mesh");
        json_.begin_object();
        mesh_points("points", s.mesh.points);
        json_.key("triangles");
        json_.begin_array();
        for (const auto& t : s.mesh.triangles) {
          json_.begin_array();
          for (int i : t) json_.integer(i);
          json_.end_array();
        }
        json_.end_array();
        json_.end_object();
      }
      json_.end_object();
    }
    json_.end_array();
  }

  const Part& part_;
  JsonOut json_;
  int length_decimals_;
  int mesh_decimals_;
};

}  // namespace

long long write_model(const Part& part, std::FILE* out) { return ModelWriter(part, out).write(); }

}  // namespace tevimport
