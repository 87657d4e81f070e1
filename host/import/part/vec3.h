// Arithmetic on the part's points and vectors.
#ifndef TEVIMPORT_VEC3_H
#define TEVIMPORT_VEC3_H

#include <cmath>

#include "part/part.h"

namespace tevimport {

inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
// Only scalar-first scaling is defined.
inline Vec3 operator*(double s, const Vec3& a) { return {s * a[0], s * a[1], s * a[2]}; }
inline double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// Right-handed: cross({1,0,0}, {0,1,0}) gives {0,0,1}.
inline Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// Euclidean length; a zero vector gives 0, which callers must not divide by.
inline double norm(const Vec3& a) { return std::sqrt(dot(a, a)); }

}  // namespace tevimport

#endif
