// The host's model of a part: features, the surfaces they made, the
// contours (loops of edges) that bound each surface, and the edges with
// their curves. Plug-ins see it through opaque handles (addresses of the
// records below) and model item records; every handle a plug-in passes is
// checked against the model before it is used.
#ifndef TEVHOST_MODEL_MODEL_H
#define TEVHOST_MODEL_MODEL_H

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "model/geometry.h"
#include "model/nurbs.h"
#include "tev/tev_types.h"

namespace tevhost {

// The kinds of surfaces (model/model_schema.h): each one's name in model
// files and its surface type code (what TevSurfaceTypeGet answers).
TEVHOST_DECLARE_KINDS(SurfaceKind, kSurfaceKinds, TEVHOST_SURFACE_KINDS)

// Triangles over a surface: indices into the points, each triangle
// counter-clockwise seen from the side the surface's normal points to.
struct Mesh {
  std::vector<Vec3> points;
  std::vector<std::array<int, 3>> triangles;
};

struct Surface {
  std::string name;   // "S1", ...
  std::string label;  // free text for people, e.g. "top face"
  int id = 0;
  int feature = -1;  // index into Model::features
  SurfaceKind kind = SurfaceKind::kPlane;
  // The surface normal points out of the material. X = axis1, Y = axis2
  // (normal x axis1), and the normal (a plane's normal, the axis of the
  // others) make a right-handed frame.
  // Plane: origin + u * X + v * Y.
  // Cylinder: origin + radius * (cos u * X + sin u * Y) + v * normal; the
  //   surface normal points away from the axis, or towards it when inward
  //   (a hole's wall).
  // Cone: origin + v * normal + (radius + v * tan half_angle) * (cos u * X
  //   + sin u * Y); past the apex the radius turns negative and the point
  //   lies opposite its angle u.
  // Sphere: origin (the centre) + radius * (cos v * (cos u * X + sin u *
  //   Y) + sin v * normal): u the longitude, v the latitude.
  // Torus: origin + (radius + minor_radius * cos v) * (cos u * X + sin u *
  //   Y) + minor_radius * sin v * normal; radius is the major radius.
  // Cone, sphere and torus point their normals away from the material
  //   inside them, or into it when inward (a countersink, a cavity).
  // Extrusion: point of the edge profile's curve at u + v * direction; the
  //   normal is the curve's tangent x direction, reversed when flipped.
  // B-spline: the net's point at (u, v); the normal is dS/du x dS/dv,
  //   reversed when flipped.
  Vec3 origin{}, normal{0, 0, 1}, axis1{1, 0, 0}, axis2{0, 1, 0};
  bool has_x_axis = false;  // axis1 given, not laid in from the world's X axis
  double radius = 0;
  double half_angle = 0;    // cone
  double minor_radius = 0;  // torus
  bool inward = false;
  int profile = -1;  // extrusion: index into Model::edges
  Vec3 direction{};
  bool flip = false;
  BsplineNet net;  // B-spline
  // What a picture draws of the surface; none for surfaces of hand-made
  // models, which are drawn from their contours.
  Mesh mesh;
  std::vector<int> contours;  // indices into Model::contours, outer first
  // Where a pick of this surface lands; worked out by Model::finish from
  // the outer contour unless given.
  bool has_pick_uv = false;
  std::array<double, 2> pick_uv{};

  // Point, first and second derivatives and the unit normal at (u, v).
  struct Eval {
    Vec3 xyz;
    Vec3 du, dv;
    Vec3 duu, duv, dvv;
    Vec3 normal;
  };

  // Its name in model files: "plane", "cylinder", ... (kSurfaceKinds).
  const char* kind_name() const { return tevhost::kind_name(kSurfaceKinds, kind); }
};

struct Contour {
  std::string name;  // "S2/C1": surface, then the contour's number on it
  int surface = -1;
  std::vector<int> edges;  // indices into Model::edges, in order
};

struct Edge {
  std::string name;  // "E1", ...
  std::string label;
  int id = 0;
  Curve curve;
  // Points given in the model file instead of the computed ones (an empty
  // list is allowed: an edge whose tessellation has no points).
  bool has_tessellation = false;
  std::vector<Vec3> tessellation;
  // The two surfaces beside the edge (index, or -1 when the edge bounds
  // only one surface), filled in from the contours.
  std::array<int, 2> surfaces{-1, -1};
  std::array<int, 2> contours{-1, -1};
  int feature = -1;  // the feature that made the edge: the later one of its surfaces'

  std::vector<Vec3> points() const { return has_tessellation ? tessellation : curve.tessellate(); }
};

struct Feature {
  std::string name;   // "F1", ...
  std::string label;  // "plate", "hole", ...
  int id = 0;
  int type = 0;  // 911 for a hole
  std::vector<int> surfaces;
  std::vector<int> edges;
};

// Why a model does not hold together, and where: for a fault in a
// contour, the surface, the contour's place on it and the edge's place in
// the contour (each -1 when it does not apply).
struct ModelFault {
  std::string text;
  int surface = -1;
  int contour = -1;
  int position = -1;
};

class Model {
 public:
  Model() = default;
  Model(Model&&) = default;
  Model& operator=(Model&&) = default;

  std::string name;
  // The file the model was converted from, and the units of its lengths
  // ("mm"); empty when not known.
  std::string source, units;
  std::vector<Feature> features;
  std::vector<Surface> surfaces;
  std::vector<Contour> contours;
  std::vector<Edge> edges;
  // Ends of edges closer than this count as one point, and points closer
  // than this to a surface lie on it. 0 until finish() settles it: then
  // 1e-6 of the model's size unless given (tolerance_given).
  double tolerance = 0;
  bool tolerance_given = false;

  // Gives names and identifiers, links edges to their surfaces and
  // features, sets up the frames of surfaces (axis1, axis2 from the
  // normal) and their pick points, and checks that every contour is a
  // closed run of edges lying on its surface. Call once after filling the
  // lists. False (and why) when the lists do not make a model. progress
  // (if given) hears now and then how much is done, 0 to 1.
  bool finish(ModelFault* fault, const std::function<void(double)>& progress = {});

  // The plug-in's handle of this model.
  TevMdl handle() const { return reinterpret_cast<TevMdl>(const_cast<Model*>(this)); }

  // Handles plug-ins get, and back: -1 for a handle that is not one of
  // this model's.
  TevSurface surface_handle(int index) const;
  TevEdge edge_handle(int index) const;
  TevContour contour_handle(int index) const;
  int surface_index(TevSurface handle) const;
  int edge_index(TevEdge handle) const;
  int contour_index(TevContour handle) const;

  // Model item records and back. item_of returns kNone for an item that is
  // not this model's (wrong owner, type or identifier).
  enum class ItemKind { kNone, kFeature, kSurface, kEdge };
  struct ItemRef {
    ItemKind kind = ItemKind::kNone;
    int index = -1;
  };
  TevModelitem item(ItemKind kind, int index) const;
  ItemRef item_of(const TevModelitem& item) const;
  // "S2 (top face)", for transcripts.
  std::string item_text(ItemRef ref) const;
  // "S2"; "?" for no item.
  std::string item_name(ItemRef ref) const;

  Surface::Eval evaluate(const Surface& surface, double u, double v) const;

  // Short description of an item for someone choosing a pick.
  std::string describe_edge(int index) const;
  std::string describe_surface(int index) const;
  std::string describe_feature(int index) const;

 private:
  bool link(ModelFault* fault);
  // Sets up the surface's frame (axis1, axis2 from the normal and the x
  // axis) and checks its sizes.
  bool settle_frame(Surface* surface, ModelFault* fault) const;
  bool check_contours(ModelFault* fault, const std::function<void(double)>& progress) const;
  std::array<double, 2> default_pick_uv(const Surface& s) const;
};

// The parameters (u, v) of a point on a plane, cylinder, cone, sphere or
// torus (the nearest ones for a point off it); (0.5, 0.5) for other kinds.
std::array<double, 2> parameters_of(const Surface& surface, const Vec3& point);

// Human names of feature types the host knows ("hole" for 911).
const char* feature_type_name(int type);

}  // namespace tevhost

#endif
