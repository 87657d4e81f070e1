// The faces of the picture (view/svg.h): the fixed view, what each face
// covers in it and in which shades, the order faces are drawn in, and
// whether a point of the picture is covered by a face drawn later. A face
// with a mesh is drawn from the mesh's triangles that turn to the viewer,
// joined into regions of one shade; a face without one from its contours.
// Everything is at the picture's own resolution: points closer than a
// quarter of a picture unit are merged, so that the picture's size and the
// time it takes follow the picture, not the number of points or
// triangles.
#ifndef TEVHOST_VIEW_PICTURE_FACES_H
#define TEVHOST_VIEW_PICTURE_FACES_H

#include <array>
#include <string>
#include <vector>

#include "model/model.h"

namespace tevhost::picture {

// Fixed axonometric view from the front, right and above: d points from
// the model towards the viewer; r and u are the picture's right and up.
struct View {
  Vec3 d = unit(Vec3{0.6, -1.0, 0.9});
  Vec3 r = unit(cross(Vec3{0, 0, 1}, d));
  Vec3 u = cross(d, r);
  double scale = 1, ox = 0, oy = 0;

  double x(const Vec3& p) const { return ox + scale * dot(p, r); }
  double y(const Vec3& p) const { return oy - scale * dot(p, u); }
  double depth(const Vec3& p) const { return dot(p, d); }  // larger: nearer
};

struct Point2 {
  double x, y;
};
using Loop = std::vector<Point2>;

// Points closer than this (in picture units) to the point kept before
// them are left out.
inline constexpr double kMerge = 0.25;

Point2 flat(const View& v, const Vec3& p);
// The points as the picture shows them: projected, merged to its
// resolution, the first and the last always kept.
Loop flat(const View& v, const std::vector<Vec3>& points);

struct Box {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void add(Point2 p) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  bool holds(Point2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
  bool empty() const { return x0 > x1; }
};

// A part of the picture: closed loops, filled by their winding (nonzero)
// or by the parity of crossings (even-odd).
class Region {
 public:
  Region() = default;
  Region(std::vector<Loop> loops, bool nonzero);

  const std::vector<Loop>& loops() const { return loops_; }
  bool nonzero() const { return nonzero_; }
  const Box& box() const { return box_; }
  bool contains(Point2 p) const;
  // The distance from the point to the nearest loop.
  double distance_to_edge(Point2 p) const;
  // The area the loops enclose (holes running the other way taken off).
  double area() const;

 private:
  struct Segment {
    Point2 a, b;
  };
  // The loops' segments by rows of the box, so that a test looks at the
  // segments of its row only.
  const std::vector<Segment>& row(double y) const;

  std::vector<Loop> loops_;
  bool nonzero_ = false;
  Box box_;
  double row_height_ = 1;
  std::vector<std::vector<Segment>> rows_;
};

// A set of triangles of one shade: what they cover.
struct Shade {
  double light;  // 0 to 1: how much the triangles turn to the light
  Region region;
};

struct FaceDraw {
  int surface;
  bool front;                 // some of it turns to the viewer
  bool meshed;                // drawn from a mesh
  double order;               // faces are drawn by it, the lowest first
  Vec3 label_at;              // where a pick lands on the face
  Vec3 normal;                // the face's normal there
  std::vector<Loop> loops;    // the contours as drawn
  Region region;              // what the face covers in the picture
  std::vector<Shade> shades;  // meshed faces in view: the triangles that face the viewer, by shade
};

// The light the picture is shaded by, and how much a normal turns to it.
double lighting(const Vec3& normal);

// Whether the surface faces the viewer at a point of it (for an edge: at
// its middle); extrusions and B-splines are taken as a whole.
bool faces_at(const Model& m, const Surface& s, const Vec3& p, const Vec3& d);

// The faces of the model as the view shows them, in the order they are
// drawn: faces turned away first, then the others from back to front; a
// concave face (a hole's wall) is seen through the opening in the face it
// is cut into, so it comes right before the first of its neighbours in
// view. edge_points holds every edge's points as drawn.
std::vector<FaceDraw> draw_faces(const Model& m, const View& v,
                                 const std::vector<std::vector<Vec3>>& edge_points);

// Which faces cover which parts of the picture, for the question whether
// a point of a face is in view.
class Cover {
 public:
  explicit Cover(const std::vector<FaceDraw>& faces);
  // Whether a face drawn after the face at `at` covers the point; faces
  // the point lies on the edge of (`beside`) do not count.
  bool covered(size_t at, Point2 p, const std::array<int, 2>& beside = {-1, -1}) const;

 private:
  const std::vector<FaceDraw>& faces_;
  Box box_;
  int columns_ = 1, rows_ = 1;
  double cell_ = 1;
  std::vector<std::vector<int>> cells_;  // faces (by drawing place) whose box meets the cell
};

}  // namespace tevhost::picture

#endif
