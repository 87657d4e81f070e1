// The DXF writer of the sample: the texts of a two-dimensional drawing
// (head, LINE and ARC records, tail) and the files they go to.
//
// A group is two lines: the group code right-aligned in three characters,
// then the value. The integer values of the groups 70, 72, 73 and 62 are
// right-aligned in six characters; every other value stands as given.
// Coordinates are written in fixed notation with six decimals, in full
// whatever their size.
#ifndef TEV_SAMPLE_DXF_H
#define TEV_SAMPLE_DXF_H

#include <cstddef>
#include <string>
#include <string_view>

#include "tev/tev_types.h"

// Length of the head that dxf_head writes.
inline constexpr std::size_t kDxfHeadLength = 1089;

// Each appends its part of the drawing to text.
void dxf_head(std::string& text);
void dxf_line(std::string& text, double x1, double y1, double x2, double y2);
void dxf_arc(std::string& text, double cx, double cy, double radius, double start_angle, double end_angle);
void dxf_tail(std::string& text);

// Appends one number as fixed notation with six decimals (what "%.6lf"
// gives), every digit of it, with no bound on its size.
void dxf_number(std::string& text, double value);

// The ARC record of an arc as the host describes it (axis vectors, centre,
// angles in radians, radius), flattened onto the XY plane and running
// counter-clockwise from its start angle to its end angle.
void dxf_arc_record(std::string& text, const TevArcdata& arc);

// The LINE record of a line from the host, flattened onto the XY plane.
void dxf_line_record(std::string& text, const TevLinedata& line);

extern "C" {
// The angle of the point (x, y) around the centre (cx, cy), in degrees,
// in [0, 360); an angle that six decimals would show as 360 is 0.
void point_angle(double x, double y, double cx, double cy, double* angle);
}

// How a stage of the drawing reaches its file.
enum class DxfStage {
  kStart,  // the file is emptied first (the head)
  kAdd,    // appended (records, the tail)
};

// Writes text to the file at path in one write, in text mode. Returns 0,
// or TEV_TK_CANT_OPEN when the file cannot be opened (nothing is written)
// and TEV_TK_CANT_WRITE when the write or the close fails.
int dxf_write(const char* path, DxfStage stage, std::string_view text);

#endif
