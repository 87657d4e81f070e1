// The model file's schema: the kinds of curves and surfaces and the
// members each object of a model file may have (docs/host-models.md).
// The host reads model files against it and the part converter writes
// them against it; standard C++ only, so that both compile it.
//
// A kind is X(enumerator, name in files, type code, its own members...).
// The type code (what TevEdgeTypeGet and TevSurfaceTypeGet answer) is
// used only by the host, which expands it where tev/tev_types.h is
// included; the converter never expands it.
#ifndef TEVHOST_MODEL_MODEL_SCHEMA_H
#define TEVHOST_MODEL_MODEL_SCHEMA_H

#include <span>
#include <string_view>

// The kinds of curves, in the order errors list them.
#define TEVHOST_CURVE_KINDS(X)                                                                          \
  X(kLine, "line", TEV_CURVE_LINE, "from", "to")                                                        \
  X(kArc, "arc", TEV_CURVE_ARC, "center", "from", "to", "normal")                                       \
  X(kCircle, "circle", TEV_CURVE_CIRCLE, "center", "radius", "normal", "from")                          \
  X(kEllipse, "ellipse", TEV_CURVE_ELLIPSE, "center", "normal", "major_axis", "major_radius", "minor_radius", \
    "start_angle", "end_angle")                                                                         \
  X(kSpline, "spline", TEV_CURVE_SPLINE, "points")                                                      \
  X(kBspline, "bspline", TEV_CURVE_BSPLINE, "degree", "poles", "knots", "weights")

// The kinds of surfaces, in the order errors list them.
#define TEVHOST_SURFACE_KINDS(X)                                                                     \
  X(kPlane, "plane", TEV_SRF_PLANE, "origin", "normal", "x_axis")                                    \
  X(kCylinder, "cylinder", TEV_SRF_CYLINDER, "origin", "axis", "radius", "inward", "x_axis")         \
  X(kCone, "cone", TEV_SRF_CONE, "origin", "axis", "radius", "half_angle", "inward", "x_axis")       \
  X(kSphere, "sphere", TEV_SRF_SPHERE, "center", "radius", "inward", "axis", "x_axis")               \
  X(kTorus, "torus", TEV_SRF_TORUS, "center", "axis", "major_radius", "minor_radius", "inward", "x_axis") \
  X(kBspline, "bspline", TEV_SRF_BSPLINE, "degree_u", "degree_v", "poles", "knots_u", "knots_v", "weights", "flip") \
  X(kExtrusion, "extrusion", TEV_SRF_EXTRUSION, "profile", "direction", "flip")

// An edge has its curve's members between those of every edge; a surface
// those of every surface, then its kind's.
#define TEVHOST_EDGE_MEMBERS(...) "curve", "label", __VA_ARGS__, "tessellation"
#define TEVHOST_SURFACE_MEMBERS(...) "kind", "label", "feature", "contours", "pick_uv", "mesh", __VA_ARGS__

namespace tevhost::schema {

using Members = std::span<const char* const>;

// The objects that have no kinds.
inline constexpr const char* kModel[] = {"format", "version", "name",  "source",  "units",
                                         "tolerance", "features", "edges", "surfaces"};
inline constexpr const char* kFeature[] = {"type", "label"};
inline constexpr const char* kMesh[] = {"points", "triangles"};

// Each kind of curve and surface: its name and the members of an object
// of that kind.
struct Kind {
  const char* name;
  Members members;
};

#define TEVHOST_SCHEMA_CURVE_MEMBERS(kind, name, code, ...) \
  inline constexpr const char* kCurve_##kind[] = {TEVHOST_EDGE_MEMBERS(__VA_ARGS__)};
#define TEVHOST_SCHEMA_SURFACE_MEMBERS(kind, name, code, ...) \
  inline constexpr const char* kSurface_##kind[] = {TEVHOST_SURFACE_MEMBERS(__VA_ARGS__)};
TEVHOST_CURVE_KINDS(TEVHOST_SCHEMA_CURVE_MEMBERS)
TEVHOST_SURFACE_KINDS(TEVHOST_SCHEMA_SURFACE_MEMBERS)
#undef TEVHOST_SCHEMA_CURVE_MEMBERS
#undef TEVHOST_SCHEMA_SURFACE_MEMBERS

#define TEVHOST_SCHEMA_CURVE(kind, name, code, ...) {name, kCurve_##kind},
#define TEVHOST_SCHEMA_SURFACE(kind, name, code, ...) {name, kSurface_##kind},
inline constexpr Kind kCurves[] = {TEVHOST_CURVE_KINDS(TEVHOST_SCHEMA_CURVE)};
inline constexpr Kind kSurfaces[] = {TEVHOST_SURFACE_KINDS(TEVHOST_SCHEMA_SURFACE)};
#undef TEVHOST_SCHEMA_CURVE
#undef TEVHOST_SCHEMA_SURFACE

// The kind of that name in the table, or null.
inline const Kind* find(std::span<const Kind> kinds, std::string_view name) {
  for (const Kind& k : kinds)
    if (name == k.name) return &k;
  return nullptr;
}

// Whether the name is among the members.
inline bool has(Members members, std::string_view name) {
  for (const char* m : members)
    if (name == m) return true;
  return false;
}

}  // namespace tevhost::schema

#endif
