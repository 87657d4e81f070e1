// Vectors and curves: the geometry the host's models are made of.
#ifndef TEVHOST_MODEL_GEOMETRY_H
#define TEVHOST_MODEL_GEOMETRY_H

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/model_schema.h"
#include "tev/tev_types.h"

namespace tevhost {

using Vec3 = std::array<double, 3>;

Vec3 operator+(const Vec3& a, const Vec3& b);
Vec3 operator-(const Vec3& a, const Vec3& b);
Vec3 operator*(double s, const Vec3& a);
double dot(const Vec3& a, const Vec3& b);
Vec3 cross(const Vec3& a, const Vec3& b);
double length(const Vec3& a);
// The unit vector along a; a itself when it has no length.
Vec3 unit(const Vec3& a);
// A unit vector across the unit normal n: the X axis laid into the plane
// where it can be, else the Y axis.
Vec3 reference_axis(const Vec3& n);
// The angle brought into [0, 2 pi).
double wrap_angle(double a);

inline constexpr double kPi = 3.14159265358979323846;

// A kind of curve or surface, by its type code, and the name model files
// give it.
template <typename Kind>
struct KindName {
  int code;
  const char* name;
};

// Declares `enum class Kind`, whose values are the type codes of the
// kinds in LIST (a list of X(enumerator, name, code)), and `table`, the
// kinds' names in the order of the list.
#define TEVHOST_KIND_CODE(kind, name, code, ...) kind = code,
#define TEVHOST_KIND_NAME(kind, name, code, ...) {code, name},
#define TEVHOST_DECLARE_KINDS(Kind, table, LIST) \
  enum class Kind { LIST(TEVHOST_KIND_CODE) };   \
  inline constexpr KindName<Kind> table[] = {LIST(TEVHOST_KIND_NAME)};

// The name of a kind in its table ("?" for none); the kind a name stands
// for (false for none); every name, as an error lists them: "\"line\",
// \"arc\", ...".
template <typename Kind, std::size_t N>
const char* kind_name(const KindName<Kind> (&table)[N], Kind kind) {
  for (const KindName<Kind>& k : table)
    if (k.code == static_cast<int>(kind)) return k.name;
  return "?";
}
template <typename Kind, std::size_t N>
bool find_kind(const KindName<Kind> (&table)[N], std::string_view name, Kind* kind) {
  for (const KindName<Kind>& k : table)
    if (name == k.name) return *kind = static_cast<Kind>(k.code), true;
  return false;
}
template <typename Kind, std::size_t N>
std::string kind_names(const KindName<Kind> (&table)[N]) {
  std::string text;
  for (const KindName<Kind>& k : table) text += (text.empty() ? "\"" : ", \"") + std::string(k.name) + "\"";
  return text;
}

// The kinds of curves (model/model_schema.h): each one's name in model
// files and its edge type code (what TevEdgeTypeGet answers).
TEVHOST_DECLARE_KINDS(CurveKind, kCurveKinds, TEVHOST_CURVE_KINDS)

// A curve, parameterised by t in [0, 1].
struct Curve {
  CurveKind kind = CurveKind::kLine;
  // Line: from, to.
  Vec3 from{}, to{};
  // Arc and circle: centre + radius * (cos a * axis1 + sin a * axis2) for a
  // from start_angle to end_angle (radians, start < end). axis2 is
  // normal x axis1, so the curve runs counter-clockwise about the normal.
  // Ellipse: the same with minor_radius along axis2 (axis1 along the
  // major radius, which is `radius`).
  Vec3 center{}, axis1{1, 0, 0}, axis2{0, 1, 0};
  double radius = 0, start_angle = 0, end_angle = 0;
  double minor_radius = 0;
  // Spline: a curve through these points (Catmull-Rom, uniform).
  std::vector<Vec3> points;
  // B-spline: degree, poles, the full knot vector, and one weight per pole
  // for a rational curve (else none). t runs over knots[degree] ..
  // knots[poles].
  int degree = 0;
  std::vector<Vec3> poles;
  std::vector<double> knots, weights;

  Vec3 point(double t) const;
  Vec3 tangent(double t) const;  // d point / dt
  // Points along the curve, start and end included, close enough to draw.
  std::vector<Vec3> tessellate() const;
  // Points along the curve, fine enough to look smooth in a picture.
  std::vector<Vec3> fine() const;
  // Its name in model files: "line", "arc", ... (kCurveKinds).
  const char* kind_name() const { return tevhost::kind_name(kCurveKinds, kind); }
  // The normal of an arc's, a circle's or an ellipse's plane.
  Vec3 normal() const { return cross(axis1, axis2); }
};

// Builds an arc around the normal from one point to another (both at the
// same distance from the centre); counter-clockwise about the normal, so a
// clockwise arc seen from +Z has the normal (0, 0, -1). Returns false (and
// why) when the points do not make an arc. Distances agree within 1e-6 of
// the radius (at least 1e-6), or within the model's tolerance when that
// is larger; so do the points of circles and the axes of ellipses below.
bool make_arc(const Vec3& center, const Vec3& from, const Vec3& to, const Vec3& normal, Curve* arc,
              std::string* why, double tolerance = 0);
// A full circle; it starts and ends at `from` when given (a point on the
// circle), else where the plane's X axis points.
bool make_circle(const Vec3& center, double radius, const Vec3& normal, const Vec3* from, Curve* circle,
                 std::string* why, double tolerance = 0);
// An ellipse from start_angle to end_angle (start < end <= start + 2 pi)
// about the normal, its major radius along major_axis (across the
// normal).
bool make_ellipse(const Vec3& center, const Vec3& normal, const Vec3& major_axis, double major_radius,
                  double minor_radius, double start_angle, double end_angle, Curve* ellipse, std::string* why,
                  double tolerance = 0);
// A B-spline curve (weights: none, or one above 0 per pole).
bool make_bspline(int degree, std::vector<Vec3> poles, std::vector<double> knots, std::vector<double> weights,
                  Curve* curve, std::string* why);

}  // namespace tevhost

#endif
