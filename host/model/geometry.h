// Vectors and curves: the geometry the host's models are made of.
#ifndef TEVHOST_MODEL_GEOMETRY_H
#define TEVHOST_MODEL_GEOMETRY_H

#include <array>
#include <string>
#include <vector>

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

// Curve kinds, by the edge type codes plug-ins ask for.
enum class CurveKind {
  kLine = TEV_CURVE_LINE,
  kArc = TEV_CURVE_ARC,
  kSpline = TEV_CURVE_SPLINE,
  kCircle = TEV_CURVE_CIRCLE
};

// A curve, parameterised by t in [0, 1].
struct Curve {
  CurveKind kind = CurveKind::kLine;
  // Line: from, to.
  Vec3 from{}, to{};
  // Arc and circle: centre + radius * (cos a * axis1 + sin a * axis2) for a
  // from start_angle to end_angle (radians, start < end). axis2 is
  // normal x axis1, so the curve runs counter-clockwise about the normal.
  Vec3 center{}, axis1{1, 0, 0}, axis2{0, 1, 0};
  double radius = 0, start_angle = 0, end_angle = 0;
  // Spline: a curve through these points (Catmull-Rom, uniform).
  std::vector<Vec3> points;

  Vec3 point(double t) const;
  Vec3 tangent(double t) const;  // d point / dt
  // Points along the curve, start and end included, close enough to draw.
  std::vector<Vec3> tessellate() const;
  // Points along the curve, fine enough to look smooth in a picture.
  std::vector<Vec3> fine() const;
  // "line", "arc", "spline", "circle".
  const char* kind_name() const;
};

// Builds an arc around the normal from one point to another (both at the
// same distance from the centre); counter-clockwise about the normal, so a
// clockwise arc seen from +Z has the normal (0, 0, -1). Returns false (and
// why) when the points do not make an arc.
bool make_arc(const Vec3& center, const Vec3& from, const Vec3& to, const Vec3& normal, Curve* arc,
              std::string* why);
// A full circle.
bool make_circle(const Vec3& center, double radius, const Vec3& normal, Curve* circle, std::string* why);

}  // namespace tevhost

#endif
