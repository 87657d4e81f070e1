// A depth buffer of the picture: which face is nearest the viewer in each
// cell of a grid laid over the picture. Faces come as their mesh triangles in picture coordinates, each
// corner with its depth (larger: nearer). The regions a face shows in are
// then traced from the cells as closed loops of the picture.
#ifndef TEVHOST_VIEW_DEPTH_BUFFER_H
#define TEVHOST_VIEW_DEPTH_BUFFER_H

#include <array>
#include <map>
#include <vector>

#include "view/picture_faces.h"

namespace tevhost::picture {

class DepthBuffer {
 public:
  // A grid of square cells `cell` picture units wide over the box; an
  // empty box makes a buffer of no cells.
  DepthBuffer(const Box& box, double cell);

  // Marks the cells whose centres the triangle covers and where it is
  // nearer than what is there, for the face.
  void add_triangle(const std::array<Point2, 3>& corners, const std::array<double, 3>& depths, int face);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  double cell() const { return cell_; }
  // The face in the cell (-1 for none) and its depth.
  int face(int column, int row) const { return face_[index(column, row)]; }
  double depth(int column, int row) const { return depth_[index(column, row)]; }
  // The cell a picture point falls in; false outside the grid.
  bool cell_of(Point2 p, int* column, int* row) const;
  Point2 centre(int column, int row) const;

  // Whether a point at the given depth would show at the picture point:
  // it is no farther than `slack` behind the nearest face there, or one of
  // the faces it lies on (`on`) shows within one cell of it, no farther
  // than that in front of it.
  bool shows(Point2 p, double depth, double slack, const std::array<int, 2>& on) const;

  // Where each face shows: the outlines of its cells, as closed loops of
  // the picture all running the same way round their cells (so that a
  // nonzero fill fills them and leaves their holes out), straight runs
  // merged and steps smoothed to within half a cell.
  std::map<int, std::vector<Loop>> outlines() const;

 private:
  size_t index(int column, int row) const {
    return static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column);
  }

  double x0_ = 0, y0_ = 0, cell_ = 1;
  int columns_ = 0, rows_ = 0;
  std::vector<int> face_;
  std::vector<double> depth_;
};

}  // namespace tevhost::picture

#endif
