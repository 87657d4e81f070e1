// The part as the test host's model file holds it: features, edges with
// their curves, surfaces with their contours and meshes. Plain records with
// no geometry kernel behind them: the converter fills them in, the writer
// prints them.
#ifndef TEVIMPORT_PART_H
#define TEVIMPORT_PART_H

#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tevimport {

using Vec3 = std::array<double, 3>;

// Feature types of the host.
inline constexpr int kFeatureHole = 911;
inline constexpr int kFeatureSolid = 917;

struct Feature {
  int type = kFeatureSolid;
  std::string label;
};

// Curves. Every edge runs from its start to its end.
struct Line {
  Vec3 from{}, to{};
};
// Counter-clockwise about the normal from `from` to `to`.
struct Arc {
  Vec3 center{}, from{}, to{}, normal{};
};
// A full circle, starting and ending at `from`.
struct Circle {
  Vec3 center{}, normal{}, from{};
  double radius = 0;
};
// center + major_radius cos a major_axis + minor_radius sin a (normal x major_axis),
// a from start_angle to end_angle.
struct Ellipse {
  Vec3 center{}, normal{}, major_axis{};
  double major_radius = 0, minor_radius = 0, start_angle = 0, end_angle = 0;
};
// Runs over knots[degree] .. knots[knots.size() - degree - 1]; weights empty
// for a polynomial curve.
struct BSplineCurve {
  int degree = 1;
  std::vector<Vec3> poles;
  std::vector<double> knots, weights;
};

using Curve = std::variant<Line, Arc, Circle, Ellipse, BSplineCurve>;

struct Edge {
  Curve curve;
  std::vector<Vec3> tessellation;  // from start to end
};

// Surfaces. The normal points out of the material; `inward` marks the
// kinds whose material lies on the side of their axis or centre.
struct Plane {
  Vec3 origin{}, normal{}, x_axis{};
};
struct Cylinder {
  Vec3 origin{}, axis{}, x_axis{};
  double radius = 0;
  bool inward = false;
};
// The radius at height v along the axis is radius + v tan(half_angle).
struct Cone {
  Vec3 origin{}, axis{}, x_axis{};
  double radius = 0, half_angle = 0;
  bool inward = false;
};
struct Sphere {
  Vec3 center{}, axis{}, x_axis{};
  double radius = 0;
  bool inward = false;
};
struct Torus {
  Vec3 center{}, axis{}, x_axis{};
  double major_radius = 0, minor_radius = 0;
  bool inward = false;
};
// poles[i][j] for u index i, v index j; weights empty for a polynomial
// surface. flip: the normal is -(dS/du x dS/dv).
struct BSplineSurface {
  int degree_u = 1, degree_v = 1;
  std::vector<std::vector<Vec3>> poles;
  std::vector<double> knots_u, knots_v;
  std::vector<std::vector<double>> weights;
  bool flip = false;
};

using SurfaceGeometry = std::variant<Plane, Cylinder, Cone, Sphere, Torus, BSplineSurface>;

// Triangles counter-clockwise seen from the side the normal points to;
// indices from 0 into points.
struct Mesh {
  std::vector<Vec3> points;
  std::vector<std::array<int, 3>> triangles;
};

struct Surface {
  SurfaceGeometry geometry;
  int feature = 0;                         // index into Part::features
  std::vector<std::vector<int>> contours;  // edge indices, outer contour first
  std::optional<std::array<double, 2>> pick_uv;
  Mesh mesh;
};

struct Part {
  std::string name, source, units;  // units empty when the file does not say
  double tolerance = 0;
  // The mesher's largest distance from a mesh to its surface; 0 without meshes.
  double mesh_deflection = 0;
  std::vector<Feature> features;
  std::vector<Edge> edges;
  std::vector<Surface> surfaces;
};

}  // namespace tevimport

#endif
