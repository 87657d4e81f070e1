// The DXF writer of the sample.
#include "sample/dxf.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <utility>

#include "tev/tev_status.h"

namespace {

// Group codes whose integer values are right-aligned in six characters.
constexpr bool padded_code(int code) { return code == 70 || code == 72 || code == 73 || code == 62; }

void dxf_group(std::string& text, int code, std::string_view value) {
  std::array<char, 16> head;
  int n = std::snprintf(head.data(), head.size(), "%3d\n", code);
  text.append(head.data(), static_cast<std::size_t>(n));
  if (padded_code(code) && value.size() < 6) text.append(6 - value.size(), ' ');
  text.append(value);
  text.push_back('\n');
}

void dxf_number_group(std::string& text, int code, double value) {
  std::string number;
  dxf_number(number, value);
  dxf_group(text, code, number);
}

struct LineType {
  std::string_view name;
  std::string_view pattern;
  std::string_view element_count;
  std::string_view total_length;
  std::array<std::string_view, 6> elements;
};

constexpr std::array<LineType, 6> kLineTypes = {{
    {"CONTINUOUS", "SOLID", "0", "0.0", {}},
    {"DASHED", "__ __ __ __ __ __ __ __ __ __ __ __ __ __ __", "2", "10.0", {"7.0", "-3.0"}},
    {"HIDDEN", "_ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _", "2", "5.0", {"4.0", "-1.0"}},
    {"CENTER", "____ _ ____ _ ____ _ ____ _ ____ _ ____ _ ____", "4", "7.0", {"4.0", "-1.0", "1.0", "-1.0"}},
    {"PHANTOM", "_____ _ _ _____ _ _ _____ _ _ _____ _ _ ____", "6", "9.0",
     {"4.0", "-1.0", "1.0", "-1.0", "1.0", "-1.0"}},
    {"DOT", "...............................................", "2", "5.0", {"1.0", "-4.0"}},
}};

constexpr std::array<std::string_view, 2> kLayers = {"0", "1"};

// The value pi of the angle conversion, as this drawing has always used it.
constexpr double kPi = 3.14159265358979;

// Half a unit of the last of the six decimals written.
constexpr double kHalfLastDigit = 0.5e-6;

// The same in radians: a sweep this close to a full turn is one.
constexpr double kFullTurnSlack = kHalfLastDigit * kPi / 180.0;

}  // namespace

void dxf_number(std::string& text, double value) {
  // Fixed notation of the largest double: a sign, 309 digits, the point
  // and six decimals.
  constexpr std::size_t kMax = 1 + std::numeric_limits<double>::max_exponent10 + 1 + 1 + 6;
  std::array<char, kMax + 8> digits;
  auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                    std::chars_format::fixed, 6);
  if (error != std::errc()) {  // cannot happen with the size above; write nothing rather than garbage
    text.append("0.000000");
    return;
  }
  text.append(digits.data(), end);
}

void dxf_head(std::string& text) {
  dxf_group(text, 0, "SECTION");
  dxf_group(text, 2, "HEADER");
  dxf_group(text, 0, "ENDSEC");

  dxf_group(text, 0, "SECTION");
  dxf_group(text, 2, "TABLES");

  dxf_group(text, 0, "TABLE");
  dxf_group(text, 2, "LTYPE");
  dxf_group(text, 70, "6");
  for (const LineType& type : kLineTypes) {
    dxf_group(text, 0, "LTYPE");
    dxf_group(text, 2, type.name);
    dxf_group(text, 70, "64");
    dxf_group(text, 3, type.pattern);
    dxf_group(text, 72, "65");
    dxf_group(text, 73, type.element_count);
    dxf_group(text, 40, type.total_length);
    for (std::string_view element : type.elements) {
      if (!element.empty()) dxf_group(text, 49, element);
    }
  }
  dxf_group(text, 0, "ENDTAB");

  dxf_group(text, 0, "TABLE");
  dxf_group(text, 2, "LAYER");
  dxf_group(text, 70, "2");
  for (std::string_view layer : kLayers) {
    dxf_group(text, 0, "LAYER");
    dxf_group(text, 2, layer);
    dxf_group(text, 70, "64");
    dxf_group(text, 62, "7");
    dxf_group(text, 6, "CONTINUOUS");
  }
  dxf_group(text, 0, "ENDTAB");
  dxf_group(text, 0, "ENDSEC");

  dxf_group(text, 0, "SECTION");
  dxf_group(text, 2, "BLOCKS");
  dxf_group(text, 0, "ENDSEC");

  dxf_group(text, 0, "SECTION");
  dxf_group(text, 2, "ENTITIES");
}

void dxf_line(std::string& text, double x1, double y1, double x2, double y2) {
  dxf_group(text, 0, "LINE");
  dxf_group(text, 8, "1");
  dxf_group(text, 6, "CONTINUOUS");
  dxf_number_group(text, 10, x1);
  dxf_number_group(text, 20, y1);
  dxf_group(text, 30, "0.0");
  dxf_number_group(text, 11, x2);
  dxf_number_group(text, 21, y2);
  dxf_group(text, 31, "0.0");
}

void dxf_arc(std::string& text, double cx, double cy, double radius, double start_angle, double end_angle) {
  dxf_group(text, 0, "ARC");
  dxf_group(text, 8, "0");
  dxf_group(text, 6, "CONTINUOUS");
  dxf_number_group(text, 10, cx);
  dxf_number_group(text, 20, cy);
  dxf_group(text, 30, "0.0");
  dxf_number_group(text, 40, radius);
  dxf_number_group(text, 50, start_angle);
  dxf_number_group(text, 51, end_angle);
}

void dxf_tail(std::string& text) {
  dxf_group(text, 0, "ENDSEC");
  dxf_group(text, 0, "EOF");
}

extern "C" void point_angle(double x, double y, double cx, double cy, double* angle) {
  double degrees = std::atan2(y - cy, x - cx) * 180.0 / kPi;
  if (degrees < 0.0) degrees += 360.0;
  // A direction a hair below the start of the turn (rounding in the point's
  // computation puts it either side) would show as 360.000000 with the six
  // decimals written, or come out as 360 itself: it is 0, so that the same
  // arc gives the same text whichever way its last bits fell.
  if (degrees >= 360.0 - kHalfLastDigit) degrees = 0.0;
  *angle = degrees;
}

void dxf_arc_record(std::string& text, const TevArcdata& arc) {
  const double* v1 = arc.vector1;
  const double* v2 = arc.vector2;
  const double* c = arc.origin;
  const double r = arc.radius;

  double start_angle = 0.0;
  double end_angle = 0.0;
  double a = arc.start_angle;
  point_angle((std::cos(a) * v1[0] + std::sin(a) * v2[0]) * r + c[0],
              (std::cos(a) * v1[1] + std::sin(a) * v2[1]) * r + c[1], c[0], c[1], &start_angle);
  a = arc.end_angle;
  point_angle((std::cos(a) * v1[0] + std::sin(a) * v2[0]) * r + c[0],
              (std::cos(a) * v1[1] + std::sin(a) * v2[1]) * r + c[1], c[0], c[1], &end_angle);

  // An arc that turns clockwise seen from +Z is written the other way
  // round: the drawing's arcs always run counter-clockwise.
  if (v1[0] * v2[1] - v2[0] * v1[1] < 0.0) std::swap(start_angle, end_angle);
  // A full turn ends where it starts, which readers take as no sweep at
  // all: its end angle is written a full turn on (360.000000 from 0).
  if (std::fabs(arc.end_angle - arc.start_angle) >= 2.0 * kPi - kFullTurnSlack) end_angle = start_angle + 360.0;

  dxf_arc(text, c[0], c[1], r, start_angle, end_angle);
}

void dxf_line_record(std::string& text, const TevLinedata& line) {
  dxf_line(text, line.end1[0], line.end1[1], line.end2[0], line.end2[1]);
}

int dxf_write(const char* path, DxfStage stage, std::string_view text) {
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::FILE* raw = std::fopen(path, stage == DxfStage::kStart ? "w" : "a");
  if (raw == nullptr) return TEV_TK_CANT_OPEN;
  std::unique_ptr<std::FILE, Closer> file(raw);
  bool written = text.empty() || std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
  bool closed = std::fclose(file.release()) == 0;
  return written && closed ? 0 : TEV_TK_CANT_WRITE;
}
