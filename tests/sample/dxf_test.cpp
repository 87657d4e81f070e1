// The DXF writer: texts byte for byte, angles, numbers of any size, the
// file stages.
#include "sample/dxf.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tev/tev_status.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string fixture(const char* name) { return read_file(fs::path(TEV_SAMPLE_TEST_DATA) / name); }

// What the drawing has always written: "%.6lf" with room enough.
std::string printf_fixed6(double value) {
  std::vector<char> buffer(512);
  int n = std::snprintf(buffer.data(), buffer.size(), "%.6lf", value);
  return std::string(buffer.data(), static_cast<std::size_t>(n));
}

std::string arc_text(double cx, double cy, double r, const char* a0, const char* a1) {
  std::string expected = "  0\nARC\n  8\n0\n  6\nCONTINUOUS\n";
  expected += " 10\n" + printf_fixed6(cx) + "\n 20\n" + printf_fixed6(cy) + "\n 30\n0.0\n";
  expected += " 40\n" + printf_fixed6(r) + "\n 50\n" + a0 + "\n 51\n" + a1 + "\n";
  return expected;
}

TEST(DxfHead, IsTheFixedHeadOf1089Characters) {
  std::string text;
  dxf_head(text);
  EXPECT_EQ(text.size(), kDxfHeadLength);
  EXPECT_EQ(text, fixture("head.dxf"));
}

TEST(DxfHead, PadsIntegerGroupsToSixAndCodesToThree) {
  std::string text;
  dxf_head(text);
  EXPECT_EQ(text.rfind("  0\nSECTION\n", 0), 0u);
  EXPECT_NE(text.find(" 70\n     6\n"), std::string::npos);
  EXPECT_NE(text.find(" 70\n    64\n"), std::string::npos);
  EXPECT_NE(text.find(" 72\n    65\n"), std::string::npos);
  EXPECT_NE(text.find(" 62\n     7\n"), std::string::npos);
  EXPECT_NE(text.find(" 40\n10.0\n"), std::string::npos);
  // The entities section is left open for the records.
  EXPECT_TRUE(text.ends_with("  0\nSECTION\n  2\nENTITIES\n"));
}

TEST(DxfTail, ClosesTheSectionAndTheFile) {
  std::string text;
  dxf_tail(text);
  EXPECT_EQ(text, "  0\nENDSEC\n  0\nEOF\n");
}

TEST(DxfLine, IsOnLayerOneWithZeroZ) {
  std::string text;
  TevLinedata line{TEV_CURVE_LINE, 0, {1.5, -2.25, 7.0}, {3.0, 4.0, -9.0}};
  dxf_line_record(text, line);
  EXPECT_EQ(text,
            "  0\nLINE\n  8\n1\n  6\nCONTINUOUS\n"
            " 10\n1.500000\n 20\n-2.250000\n 30\n0.0\n"
            " 11\n3.000000\n 21\n4.000000\n 31\n0.0\n");
}

// The quarter arc of radius 2 around the origin from (2, 0) to (0, 2),
// described counter-clockwise and clockwise.
struct ArcCase {
  const char* name;
  TevArcdata arc;
  const char* start;  // group 50
  const char* end;    // group 51
};

constexpr double kHalfPi = 1.57079632679489661923;

const ArcCase kArcCases[] = {
    // Axes x and y, angles 0 to 90 degrees: counter-clockwise as it stands.
    {"counter_clockwise", {TEV_CURVE_ARC, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, 0.0, kHalfPi, 2.0}, "0.000000",
     "90.000000"},
    // Axes y and x: V1x*V2y - V2x*V1y = -1, clockwise from (0, 2) to (2, 0);
    // written as the counter-clockwise quarter from 0 to 90.
    {"clockwise", {TEV_CURVE_ARC, 0, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}, 0.0, kHalfPi, 2.0}, "0.000000",
     "90.000000"},
    // Axes x and -y: clockwise from (2, 0) through (0, -2) to (0, 2). The
    // same end points as the first case, 50 and 51 exchanged: the
    // three-quarter arc counter-clockwise from 90 to 0.
    {"clockwise_long_way", {TEV_CURVE_ARC, 0, {1, 0, 0}, {0, -1, 0}, {0, 0, 0}, 0.0, 3 * kHalfPi, 2.0},
     "90.000000", "0.000000"},
    // Counter-clockwise from the point below the centre: 270, not -90.
    {"from_below", {TEV_CURVE_ARC, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, 3 * kHalfPi, 3.5 * kHalfPi, 2.0},
     "270.000000", "315.000000"},
    // A full turn ends a full turn on from its start, never where it
    // starts (which readers take as no sweep), whichever way it runs.
    {"full_turn", {TEV_CURVE_ARC, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, 0.0, 4 * kHalfPi, 2.0}, "0.000000",
     "360.000000"},
    {"full_turn_clockwise", {TEV_CURVE_ARC, 0, {1, 0, 0}, {0, -1, 0}, {0, 0, 0}, 0.0, 4 * kHalfPi, 2.0},
     "0.000000", "360.000000"},
    {"full_turn_from_the_top", {TEV_CURVE_ARC, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, kHalfPi, 5 * kHalfPi, 2.0},
     "90.000000", "450.000000"},
    // Just short of a full turn: the end angle as it is.
    {"almost_full_turn", {TEV_CURVE_ARC, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, 0.0, 4 * kHalfPi - 1e-3, 2.0},
     "0.000000", "359.942704"},
};

void PrintTo(const ArcCase& c, std::ostream* out) { *out << c.name; }

class DxfArc : public testing::TestWithParam<ArcCase> {};

TEST_P(DxfArc, RunsCounterClockwiseFromFiftyToFiftyOne) {
  const ArcCase& c = GetParam();
  std::string text;
  dxf_arc_record(text, c.arc);
  EXPECT_EQ(text, arc_text(0, 0, 2, c.start, c.end));
}

INSTANTIATE_TEST_SUITE_P(QuarterArcs, DxfArc, testing::ValuesIn(kArcCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DxfArc, IsFlattenedAroundAnOffCentre) {
  // A half circle of radius 5 around (10, -3, 7) in a tilted plane: only
  // x and y of the centre and of the end points count.
  TevArcdata arc{TEV_CURVE_ARC, 0, {0, 1, 0}, {-1, 0, 0}, {10, -3, 7}, 0.0, 2 * kHalfPi, 5.0};
  std::string text;
  dxf_arc_record(text, arc);
  EXPECT_EQ(text, arc_text(10, -3, 5, "90.000000", "270.000000"));
}

TEST(PointAngle, CoversTheFullTurnWithoutNegatives) {
  struct Case {
    double x, y, cx, cy, degrees;
  };
  const Case cases[] = {
      {3, 0, 0, 0, 0},    {0, 3, 0, 0, 90},  {-3, 0, 0, 0, 180}, {0, -3, 0, 0, 270},
      {1, -1, 0, 0, 315}, {5, 1, 4, 2, 315}, {4, 1, 4, 2, 270},  {-1, -1e-300, 0, 0, 180},
  };
  for (const Case& c : cases) {
    double angle = -1;
    point_angle(c.x, c.y, c.cx, c.cy, &angle);
    EXPECT_NEAR(angle, c.degrees, 1e-9) << c.x << "," << c.y << " around " << c.cx << "," << c.cy;
    EXPECT_GE(angle, 0.0);
    EXPECT_LT(angle, 360.0);
  }
}

// Where the turn closes, rounding in the point's computation decides the
// side: a point a hair below the start direction must not come out as 360
// (nor as anything six decimals show as 360.000000), or the same arc gives
// different texts in different builds.
TEST(PointAngle, AHairBelowTheStartOfTheTurnIsZero) {
  struct Case {
    double y;  // of a point at x = 5 around the origin
    const char* written;
  };
  const Case cases[] = {
      {-1e-15, "0.000000"},   // 360 - 1e-14 rounds to 360 itself
      {-1e-13, "0.000000"},   // 359.999999999999: shows as 360.000000
      {-4e-8, "0.000000"},    // 359.99999954: shows as 360.000000
      {0.0, "0.000000"},      // the start direction
      {1e-13, "0.000000"},    // just above it
      {-1e-7, "359.999999"},  // a real angle below 360
  };
  for (const Case& c : cases) {
    double angle = -1;
    point_angle(5, c.y, 0, 0, &angle);
    EXPECT_GE(angle, 0.0) << c.y;
    EXPECT_LT(angle, 360.0) << c.y;
    std::string text;
    dxf_number(text, angle);
    EXPECT_EQ(text, c.written) << c.y;
  }
}

TEST(DxfArc, HoleRimClosingTheTurnEndsAtZero) {
  // The lower half of a rim of radius 5 around (30, 40), from pi to 2 pi:
  // its end point lies on the start direction of the turn.
  TevArcdata arc{TEV_CURVE_ARC, 0, {1, 0, 0}, {0, 1, 0}, {30, 40, 10}, 2 * kHalfPi, 4 * kHalfPi, 5.0};
  std::string text;
  dxf_arc_record(text, arc);
  EXPECT_EQ(text, arc_text(30, 40, 5, "180.000000", "0.000000"));
}

TEST(PointAngle, BelowTheCentreIs270) {
  double angle = 0;
  point_angle(0, -2, 0, 0, &angle);
  std::string text;
  dxf_number(text, angle);
  EXPECT_EQ(text, "270.000000");
}

TEST(PointAngle, UsesThePiOfTheDrawing) {
  // The half turn comes out a little above 180: 3.14159265358979 is a
  // little less than pi.
  double angle = 0;
  point_angle(-1, 1e-300, 0, 0, &angle);
  EXPECT_GT(angle, 180.0);
  EXPECT_NEAR(angle, 180.0 * std::numbers::pi / 3.14159265358979, 1e-13);
  EXPECT_GT(angle - 180.0, 1e-13);  // a real pi would be off by a few units of the last place at most
}

TEST(DxfNumber, WritesEveryDigitOfAnyValue) {
  const double values[] = {0.0,  -0.0,    1.0,     -2.25,  0.0000005, 0.0078125, 1e15,
                           1e22, 1e300,   -1e300,  DBL_MAX, -DBL_MAX, DBL_MIN,   1.0 / 3.0,
                           12345.6789012345, 2.0000005};
  for (double v : values) {
    std::string text;
    dxf_number(text, v);
    EXPECT_EQ(text, printf_fixed6(v)) << v;
  }
  std::string big;
  dxf_number(big, 1e300);
  EXPECT_EQ(big.size(), 301u + 7u);  // 301 digits, the point, six decimals
  EXPECT_EQ(big.substr(0, 5), "10000");
  EXPECT_TRUE(big.ends_with(".000000"));
}

TEST(DxfNumber, RecordOfHugeCoordinatesIsWrittenInFull) {
  // Each number alone is longer than the old 256-byte scratch area.
  std::string text;
  dxf_arc(text, 1e300, -DBL_MAX, DBL_MAX, 0.0, 90.0);
  std::string expected = "  0\nARC\n  8\n0\n  6\nCONTINUOUS\n 10\n" + printf_fixed6(1e300) + "\n 20\n" +
                         printf_fixed6(-DBL_MAX) + "\n 30\n0.0\n 40\n" + printf_fixed6(DBL_MAX) +
                         "\n 50\n0.000000\n 51\n90.000000\n";
  EXPECT_EQ(text, expected);
  std::string line;
  dxf_line(line, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX);
  EXPECT_GT(line.size(), 4u * 310u);
}

TEST(DxfWrite, ThreeStagesGiveTheWholeDrawing) {
  tevtest::TempDir dir("tev_dxf");
  fs::path path = dir / "demo.dxf";
  const double square[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

  std::string head;
  dxf_head(head);
  ASSERT_EQ(dxf_write(path.c_str(), DxfStage::kStart, head), 0);
  for (int i = 0; i < 4; ++i) {
    TevLinedata line{TEV_CURVE_LINE, 0, {square[i][0], square[i][1], 0}, {square[(i + 1) % 4][0], square[(i + 1) % 4][1], 0}};
    std::string record;
    dxf_line_record(record, line);
    ASSERT_EQ(dxf_write(path.c_str(), DxfStage::kAdd, record), 0);
  }
  std::string tail;
  dxf_tail(tail);
  ASSERT_EQ(dxf_write(path.c_str(), DxfStage::kAdd, tail), 0);
  EXPECT_EQ(read_file(path), fixture("four_lines.dxf"));

  // A new drawing replaces the old one.
  ASSERT_EQ(dxf_write(path.c_str(), DxfStage::kStart, head), 0);
  EXPECT_EQ(read_file(path), head);
}

TEST(DxfWrite, FileThatCannotBeOpenedIsReportedAndLeftAlone) {
  tevtest::TempDir dir("tev_dxf");
  fs::path taken = dir / "demo.dxf";
  fs::create_directory(taken);
  EXPECT_EQ(dxf_write(taken.c_str(), DxfStage::kStart, "x"), TEV_TK_CANT_OPEN);
  EXPECT_EQ(dxf_write(taken.c_str(), DxfStage::kAdd, "x"), TEV_TK_CANT_OPEN);
  EXPECT_TRUE(fs::is_directory(taken));
  EXPECT_TRUE(fs::is_empty(taken));
  fs::path missing = fs::path(dir.path()) / "no" / "demo.dxf";
  EXPECT_EQ(dxf_write(missing.c_str(), DxfStage::kAdd, "x"), TEV_TK_CANT_OPEN);
  EXPECT_FALSE(fs::exists(missing));
}

TEST(DxfWrite, EmptyRecordOnlyTouchesTheFile) {
  tevtest::TempDir dir("tev_dxf");
  fs::path path = dir / "demo.dxf";
  ASSERT_EQ(dxf_write(path.c_str(), DxfStage::kStart, "head\n"), 0);
  ASSERT_EQ(dxf_write(path.c_str(), DxfStage::kAdd, ""), 0);
  EXPECT_EQ(read_file(path), "head\n");
}

}  // namespace
