// The records and measures of every kind of curve and surface, held
// against the model's own evaluation: a point computed from a record by
// the record's formulas (B-splines by a basis of the test's own) is the
// point the host evaluates at the same parameters; lengths against fine
// polylines; the outline holds every point of the model and touches its
// extremes. Mostly on the knob the converter's tests make
// (models/knob.json), which has every kind.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "geom_fixture.h"
#include "model/model_json.h"
#include "paths.h"
#include "support/temp_dir.h"
#include "tev/tev_status.h"

namespace api = tevhost::api;
using hosttest::GeomHost;
using tevhost::CurveKind;
using tevhost::SurfaceKind;
using tevhost::Vec3;
using tevhost::operator+;
using tevhost::operator-;
using tevhost::operator*;

namespace {

constexpr double kPi = 3.14159265358979323846;

Vec3 vec(const double* v) { return {v[0], v[1], v[2]}; }

void expect_near(const Vec3& a, const Vec3& b, double tolerance, const std::string& what) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], tolerance) << what << " [" << k << "]";
}

// The B-spline basis function i of degree p at u (Cox-de Boor), on
// half-open spans: the test's own, apart from the host's evaluation.
double basis(const double* knots, int i, int p, double u) {
  if (p == 0) return knots[i] <= u && u < knots[i + 1] ? 1.0 : 0.0;
  double sum = 0;
  if (knots[i + p] > knots[i]) sum += (u - knots[i]) / (knots[i + p] - knots[i]) * basis(knots, i, p - 1, u);
  if (knots[i + p + 1] > knots[i + 1])
    sum += (knots[i + p + 1] - u) / (knots[i + p + 1] - knots[i + 1]) * basis(knots, i + 1, p - 1, u);
  return sum;
}

// The point of a rational (or plain, weights null) B-spline curve.
Vec3 bspline_point(int degree, int count, const TevPoint3d* poles, const double* knots, const double* weights,
                   double u) {
  Vec3 sum{};
  double w = 0;
  for (int i = 0; i < count; ++i) {
    const double b = basis(knots, i, degree, u) * (weights ? weights[i] : 1.0);
    sum = sum + b * vec(poles[i]);
    w += b;
  }
  return (1 / w) * sum;
}

// The point of a surface record at (u, v), by the record's formulas.
Vec3 record_point(const TevSurfacedata& d, double u, double v) {
  const TevSurfaceframe& f = d.plane.frame;
  const Vec3 o = vec(f.origin), x = vec(f.x_axis), y = vec(f.y_axis), z = vec(f.z_axis);
  const Vec3 radial = std::cos(u) * x + std::sin(u) * y;
  switch (d.head.type) {
    case TEV_SRF_PLANE:
      return o + u * x + v * y;
    case TEV_SRF_CYLINDER:
      return o + d.cylinder.radius * radial + v * z;
    case TEV_SRF_CONE:
      return o + v * z + (d.cone.radius + v * std::tan(d.cone.half_angle)) * radial;
    case TEV_SRF_SPHERE:
      return o + d.sphere.radius * (std::cos(v) * radial + std::sin(v) * z);
    case TEV_SRF_TORUS:
      return o + (d.torus.major_radius + d.torus.minor_radius * std::cos(v)) * radial +
             (d.torus.minor_radius * std::sin(v)) * z;
    case TEV_SRF_BSPLINE: {
      const TevBsplinesrfdata& b = d.bspline;
      Vec3 sum{};
      double w = 0;
      for (int i = 0; i < b.pole_count_u; ++i)
        for (int j = 0; j < b.pole_count_v; ++j) {
          const int k = i * b.pole_count_v + j;
          const double n = basis(b.knots_u, i, b.degree_u, u) * basis(b.knots_v, j, b.degree_v, v) *
                           (b.weights ? b.weights[k] : 1.0);
          sum = sum + n * vec(b.poles[k]);
          w += n;
        }
      return (1 / w) * sum;
    }
  }
  ADD_FAILURE() << "no formula for surface type " << d.head.type;
  return {};
}

// The normal out of the material: dS/du x dS/dv from differences of the
// record's points, turned round when the record says reversed.
Vec3 record_normal(const TevSurfacedata& d, double u, double v) {
  const double h = 1e-6;
  const Vec3 du = (0.5 / h) * (record_point(d, u + h, v) - record_point(d, u - h, v));
  const Vec3 dv = (0.5 / h) * (record_point(d, u, v + h) - record_point(d, u, v - h));
  const Vec3 n = tevhost::unit(tevhost::cross(du, dv));
  return d.head.reversed ? -1.0 * n : n;
}

class KindsApi : public GeomHost {
 protected:
  void use_model(const std::string& text) {
    tevhost::Model m;
    std::string error;
    ASSERT_TRUE(tevhost::load_model_text(text, "model.json", &m, &error)) << error;
    host().set_model(std::move(m));
  }
  void use_knob() { use_model(tevtest::read_file(hosttest::source_dir() + "/models/knob.json")); }

  const TevCurvedata* curve_record(int index) {
    TevGeomitemdata* data = nullptr;
    EXPECT_EQ(api::TevEdgeDataGet(ctx, model().edge_handle(index), &data), 0);
    if (data == nullptr) return nullptr;
    EXPECT_EQ(data->type, data->curve->head.type);
    // The model item's record is the same record.
    TevGeomitem item = model().item(tevhost::Model::ItemKind::kEdge, index);
    TevGeomitemdata* by_item = nullptr;
    EXPECT_EQ(api::TevGeomitemdataGet(ctx, &item, &by_item), 0);
    EXPECT_EQ(by_item, data);
    return data->curve;
  }
  const TevSurfacedata* surface_record(int index) {
    TevGeomitemdata* data = nullptr;
    EXPECT_EQ(api::TevSurfaceDataGet(ctx, model().surface_handle(index), &data), 0);
    if (data == nullptr) return nullptr;
    EXPECT_EQ(data->type, data->surface->head.type);
    return data->surface;
  }
  double length_of(int edge) {
    double length = -1;
    EXPECT_EQ(api::TevEdgeLengthEval(ctx, model().edge_handle(edge), &length), 0);
    return length;
  }
  std::array<Vec3, 2> outline() {
    TevOutline box = {};
    EXPECT_EQ(api::TevSolidOutlineGet(ctx, mdl(), box), 0);
    return {vec(box[0]), vec(box[1])};
  }
};

// The polyline through n + 1 points along the curve.
double polyline_length(const tevhost::Curve& c, int n) {
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += tevhost::length(c.point((i + 1.0) / n) - c.point(i * 1.0 / n));
  return sum;
}

TEST_F(KindsApi, TypeCodesOfEveryKind) {
  use_knob();
  const struct {
    const char* item;
    int type;
  } cases[] = {
      {"S1", TEV_SRF_SPHERE},     {"S2", TEV_SRF_PLANE},      {"S4", TEV_SRF_TORUS},
      {"S5", TEV_SRF_CONE},       {"S6", TEV_SRF_CYLINDER},   {"S8", TEV_SRF_BSPLINE},
      {"E15", TEV_CURVE_BSPLINE}, {"E16", TEV_CURVE_ELLIPSE},
  };
  for (const auto& c : cases) {
    int type = 0;
    if (c.item[0] == 'S')
      ASSERT_EQ(api::TevSurfaceTypeGet(ctx, surface(c.item), &type), 0);
    else
      ASSERT_EQ(api::TevEdgeTypeGet(ctx, edge(c.item), &type), 0);
    EXPECT_EQ(type, c.type) << c.item;
  }
}

// Every surface of the knob: its record's point and normal are the ones
// the host evaluates, at places on and off the face.
TEST_F(KindsApi, SurfaceRecordsDescribeTheSurfacesTheHostEvaluates) {
  use_knob();
  for (size_t i = 0; i < model().surfaces.size(); ++i) {
    const tevhost::Surface& s = model().surfaces[i];
    SCOPED_TRACE(s.name + " (" + s.kind_name() + ")");
    const TevSurfacedata* d = surface_record(static_cast<int>(i));
    ASSERT_NE(d, nullptr);
    std::vector<std::array<double, 2>> places = {{0.3, 0.2}, {2.0, -0.4}, {4.5, 0.9}};
    if (s.kind == SurfaceKind::kBspline) {
      // Within the knot ranges, where the test's basis holds.
      const TevBsplinesrfdata& b = d->bspline;
      const double u0 = b.knots_u[b.degree_u], u1 = b.knots_u[b.pole_count_u];
      const double v0 = b.knots_v[b.degree_v], v1 = b.knots_v[b.pole_count_v];
      places.clear();
      for (double f : {0.13, 0.5, 0.87}) places.push_back({u0 + f * (u1 - u0), v0 + (1 - f) * (v1 - v0)});
    }
    for (const auto& uv : places) {
      double at[2] = {uv[0], uv[1]}, xyz[3], normal[3];
      ASSERT_EQ(api::TevSurfaceXyzdataEval(ctx, model().surface_handle(static_cast<int>(i)), at, xyz, nullptr,
                                           nullptr, normal),
                0);
      expect_near(record_point(*d, uv[0], uv[1]), vec(xyz), 1e-9, "point");
      expect_near(record_normal(*d, uv[0], uv[1]), vec(normal), 1e-5, "normal");
    }
  }
}

TEST_F(KindsApi, SurfaceRecordValuesOfTheNewKinds) {
  use_knob();
  const struct {
    int surface;
    int type, reversed;
  } cases[] = {
      {0, TEV_SRF_SPHERE, 0},   // the dome
      {2, TEV_SRF_SPHERE, 1},   // the dimple: material outside the sphere
      {3, TEV_SRF_TORUS, 0},    // the round
      {4, TEV_SRF_CONE, 1},     // the countersink
      {7, TEV_SRF_BSPLINE, 1},  // the loft, flipped
  };
  for (const auto& c : cases) {
    const tevhost::Surface& s = model().surfaces[c.surface];
    SCOPED_TRACE(s.name);
    const TevSurfacedata* d = surface_record(c.surface);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->head.type, c.type);
    EXPECT_EQ(d->head.reversed, c.reversed);
    switch (c.type) {
      case TEV_SRF_SPHERE:
        EXPECT_EQ(d->sphere.radius, s.radius);
        break;
      case TEV_SRF_TORUS:
        EXPECT_EQ(d->torus.major_radius, s.radius);
        EXPECT_EQ(d->torus.minor_radius, s.minor_radius);
        break;
      case TEV_SRF_CONE:
        EXPECT_EQ(d->cone.radius, s.radius);
        EXPECT_EQ(d->cone.half_angle, s.half_angle);
        break;
      case TEV_SRF_BSPLINE: {
        const TevBsplinesrfdata& b = d->bspline;
        EXPECT_EQ(b.pole_count_u, s.net.nu);
        EXPECT_EQ(b.pole_count_v, s.net.nv);
        EXPECT_EQ(b.knot_count_u, b.pole_count_u + b.degree_u + 1);
        EXPECT_EQ(b.knot_count_v, b.pole_count_v + b.degree_v + 1);
        EXPECT_EQ(b.weights == nullptr, s.net.weights.empty());
        // Pole (i, j) at i * nv + j.
        const int i = s.net.nu - 1, j = 1;
        expect_near(vec(b.poles[i * s.net.nv + j]), s.net.poles[i * s.net.nv + j], 0, "pole");
        break;
      }
    }
    if (c.type != TEV_SRF_BSPLINE) {
      expect_near(vec(d->sphere.frame.z_axis), s.normal, 0, "axis");
      expect_near(vec(d->sphere.frame.origin), s.origin, 0, "origin");
    }
  }
}

// A B-spline curve with weights whose middle pole lies far from the
// curve, an ellipse about a slanted normal and a thin one: their records,
// lengths and boxes.
const char kCurves[] = R"({
  "features": [{"type": 917}],
  "edges": [
    {"curve": "bspline", "degree": 2, "poles": [[0, 0, 0], [5, 10, 0], [10, 0, 0], [12, -4, 0]],
     "knots": [0, 0, 0, 0.3, 1, 1, 1], "weights": [1, 3, 1, 2]},
    {"curve": "line", "from": [12, -4, 0], "to": [0, 0, 0]},
    {"curve": "ellipse", "center": [1, 2, 3], "normal": [0, 1, 1], "major_axis": [1, 0, 0], "major_radius": 6,
     "minor_radius": 2, "start_angle": 0.5, "end_angle": 4},
    {"curve": "ellipse", "center": [0, -30, 0], "normal": [0, 0, 1], "major_axis": [0, 1, 0], "major_radius": 10,
     "minor_radius": 0.01, "start_angle": 0, "end_angle": 6.283185307179586},
    {"curve": "bspline", "degree": 1, "poles": [[0, 0, 0], [3, 4, 0], [3, 4, 12], [0, 0, 0]],
     "knots": [0, 0, 0.1, 0.9, 1, 1]}
  ],
  "surfaces": [{"feature": "F1", "kind": "plane", "origin": [0, 0, 0], "normal": [0, 0, 1],
                "contours": [["E1", "E2"]]}]
})";

TEST_F(KindsApi, CurveRecordsDescribeTheCurvesTheHostEvaluates) {
  // The knob's ellipse and B-spline, then the curves above.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 0) use_knob();
    if (pass == 1) use_model(kCurves);
    for (size_t i = 0; i < model().edges.size(); ++i) {
      const tevhost::Curve& c = model().edges[i].curve;
      if (c.kind != CurveKind::kEllipse && c.kind != CurveKind::kBspline) continue;
      SCOPED_TRACE(model().edges[i].name + " (" + c.kind_name() + ")");
      const TevCurvedata* d = curve_record(static_cast<int>(i));
      ASSERT_NE(d, nullptr);
      for (double t : {0.0, 0.1, 0.45, 0.5, 0.8, 0.999}) {
        Vec3 p;
        if (c.kind == CurveKind::kEllipse) {
          const TevEllipsedata& e = d->ellipse;
          const double a = e.start_angle + t * (e.end_angle - e.start_angle);
          p = vec(e.origin) + (e.major_radius * std::cos(a)) * vec(e.vector1) +
              (e.minor_radius * std::sin(a)) * vec(e.vector2);
        } else {
          const TevBsplinedata& b = d->bspline;
          ASSERT_EQ(b.knot_count, b.pole_count + b.degree + 1);
          const double u0 = b.knots[b.degree], u1 = b.knots[b.knot_count - b.degree - 1];
          p = bspline_point(b.degree, b.pole_count, b.poles, b.knots, b.weights, u0 + t * (u1 - u0));
        }
        expect_near(p, c.point(t), 1e-9, "t=" + std::to_string(t));
      }
    }
  }
  // Byte offsets as the layout fixes them.
  const TevCurvedata* e = curve_record(2);
  ASSERT_NE(e, nullptr);
  double minor = 0;
  std::memcpy(&minor, reinterpret_cast<const char*>(e) + 104, sizeof minor);
  EXPECT_EQ(minor, 2);
  const TevCurvedata* b = curve_record(0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->bspline.degree, 2);
  EXPECT_EQ(b->bspline.pole_count, 4);
  ASSERT_NE(b->bspline.weights, nullptr);
  EXPECT_EQ(b->bspline.weights[1], 3);
  EXPECT_EQ(curve_record(4)->bspline.weights, nullptr) << "no weights: a plain B-spline";
}

TEST_F(KindsApi, RecordsSpoiltByThePlugInComeBackWhole) {
  use_model(kCurves);
  const TevCurvedata* d = curve_record(0);
  ASSERT_NE(d, nullptr);
  TevBsplinedata& b = const_cast<TevCurvedata*>(d)->bspline;
  const double* knots = b.knots;
  b.knots = nullptr;
  b.poles[1][1] = -99;
  const TevCurvedata* again = curve_record(0);
  ASSERT_EQ(again, d);
  EXPECT_EQ(again->bspline.knots, knots);
  EXPECT_EQ(again->bspline.poles[1][1], 10);
}

TEST_F(KindsApi, LengthsOfEllipsesAndBsplinesAgainstFinePolylines) {
  use_model(kCurves);
  for (int i : {0, 2, 3}) {
    SCOPED_TRACE(model().edges[i].name);
    const double polyline = polyline_length(model().edges[i].curve, 400000);
    const double length = length_of(i);
    EXPECT_NEAR(length, polyline, 1e-6 * polyline);
    EXPECT_GE(length, polyline - 1e-9);
  }
  // Of degree 1: straight between its poles, however uneven the knots.
  EXPECT_NEAR(length_of(4), 5 + 12 + 13, 1e-12);
  // The thin ellipse: nearly four times its major radius, a little more.
  EXPECT_GT(length_of(3), 40);
  EXPECT_LT(length_of(3), 40.001);
  use_knob();
  EXPECT_NEAR(length_of(14),
              tevhost::length(model().edges[14].curve.point(1) - model().edges[14].curve.point(0)), 1e-12);
  EXPECT_NEAR(length_of(15), polyline_length(model().edges[15].curve, 400000), 1e-6);
}

// Long B-splines of many uneven spans, plain and rational, one with a
// double knot (a corner): their lengths against a reference integration
// (many five-point Gauss pieces in every knot span, summed in long
// double) to 1e-9 relative. Halving to a closer agreement than rounding
// allows, or into a span of rounding noise, used to take seconds or
// minutes an edge; this must stay quick under any emulator.
TEST_F(KindsApi, LengthsOfLongBsplinesAgainstAReferenceIntegration) {
  // A little generator of its own, so the curves are the same everywhere.
  std::uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / 16777216.0;
  };
  auto curve_json = [&](int degree, int poles, bool rational, bool corner) {
    std::string text = "{\"curve\": \"bspline\", \"degree\": " + std::to_string(degree) + ", \"poles\": [";
    for (int i = 0; i < poles; ++i)
      text += (i ? ", [" : "[") + std::to_string(i * 3 + 4 * next()) + ", " + std::to_string(20 * next()) +
              ", " + std::to_string(5 * next() - 2.5) + "]";
    text += "], \"knots\": [";
    // Uneven inner knots; for a corner, one of them repeated to the
    // degree (the curve only continuous there).
    std::vector<double> inner;
    double k = 0;
    for (int i = 0; i < poles - degree - 1; ++i) inner.push_back(k += 0.05 + next());
    if (corner)
      for (int i = 1; i < degree; ++i) inner[4 + i] = inner[4];
    std::vector<double> knots(degree + 1, 0.0);
    knots.insert(knots.end(), inner.begin(), inner.end());
    knots.insert(knots.end(), degree + 1, k + 1);
    for (size_t i = 0; i < knots.size(); ++i) text += (i ? ", " : "") + std::to_string(knots[i]);
    text += "]";
    if (rational) {
      text += ", \"weights\": [";
      for (int i = 0; i < poles; ++i) text += (i ? ", " : "") + std::to_string(0.3 + 2 * next());
      text += "]";
    }
    return text + "}";
  };
  // And one as a converter wrote it: its first eight poles in one place,
  // weights a rounding off 1, its first span 4e-8 wide. Its tangent there
  // is mostly rounding noise, whose halves never agree.
  const std::string stalled =
      R"({"curve": "bspline", "degree": 8,
         "poles": [[-80.884, -65.1713, 4], [-80.884, -65.1713, 4], [-80.884, -65.1713, 4], [-80.884, -65.1713, 4],
         [-80.884, -65.1713, 4], [-80.884, -65.1713, 4], [-80.884, -65.1713, 4], [-80.884, -65.1713, 4],
         [-80.884, -65.2457, 4], [-80.8839, -65.3208, 4.0063], [-80.8836, -65.3954, 4.0192], [-80.8832, -65.4685, 4.0384],
         [-80.8827, -65.5392, 4.0638], [-80.8822, -65.6067, 4.0947], [-80.8816, -65.6703, 4.1305], [-80.8799, -65.8435, 4.2471],
         [-80.8788, -65.9417, 4.3391], [-80.878, -66.0221, 4.442], [-80.8776, -66.0845, 4.5523], [-80.8777, -66.1291, 4.665],
         [-80.8786, -66.1578, 4.7789], [-80.8801, -66.1713, 4.8911], [-80.8823, -66.1713, 5]],
         "knots": [83.6613993513201, 83.6613993513201, 83.6613993513201, 83.6613993513201, 83.6613993513201,
         83.6613993513201, 83.6613993513201, 83.6613993513201, 83.6613993513201, 83.6613993929205,
         83.6613993929205, 83.6613993929205, 83.6613993929205, 83.6613993929205, 83.6613993929205,
         83.6613993929205, 84.0400520881385, 84.0400520881385, 84.0400520881385, 84.0400520881385,
         84.0400520881385, 84.0400520881385, 84.0400520881385, 84.7655501742753, 84.7655501742753,
         84.7655501742753, 84.7655501742753, 84.7655501742753, 84.7655501742753, 84.7655501742753,
         84.7655501742753, 84.7655501742753],
         "weights": [1, 0.999999999999993, 1.00000000000003, 0.999999999999941, 1.00000000000007, 0.99999999999995,
         1.00000000000002, 0.999999999999997, 1, 0.999999999999996, 1, 0.999999999999996,
         1, 0.999999999999999, 1, 0.999999999999991, 1.00000000000004, 0.999999999999917,
         1.0000000000001, 0.99999999999992, 1.00000000000004, 0.999999999999988, 1]})";
  const std::string edges[] = {curve_json(3, 60, false, false), curve_json(3, 60, true, false),
                               curve_json(5, 40, true, true), curve_json(2, 80, false, true), stalled};
  // A triangle of lines makes the face the model needs.
  std::string text = R"({"features": [{"type": 917}], "edges": [)";
  for (size_t i = 0; i < std::size(edges); ++i) text += edges[i] + ", ";
  text += R"({"curve": "line", "from": [0, 0, 0], "to": [1, 0, 0]}, {"curve": "line", "from": [1, 0, 0], "to": [0, 1, 0]},
    {"curve": "line", "from": [0, 1, 0], "to": [0, 0, 0]}],
    "surfaces": [{"feature": "F1", "kind": "plane", "origin": [0, 0, 0], "normal": [0, 0, 1],
                  "contours": [["E6", "E7", "E8"]]}]})";
  use_model(text);
  for (size_t i = 0; i < std::size(edges); ++i) {
    const tevhost::Curve& c = model().edges[i].curve;
    SCOPED_TRACE(model().edges[i].name);
    ASSERT_EQ(c.kind, CurveKind::kBspline);
    // The knot spans in the curve's own parameter t (0 to 1).
    const double a = c.knots[c.degree], b = c.knots[c.poles.size()];
    std::vector<double> ends;
    for (size_t k = static_cast<size_t>(c.degree); k <= c.poles.size(); ++k)
      if (ends.empty() || (c.knots[k] - a) / (b - a) > ends.back()) ends.push_back((c.knots[k] - a) / (b - a));
    static const double x[5] = {0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                                0.9061798459386640};
    static const double w[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665, 0.2369268850561891,
                                0.2369268850561891};
    long double reference = 0;
    constexpr int kPieces = 200;
    for (size_t s = 0; s + 1 < ends.size(); ++s)
      for (int p = 0; p < kPieces; ++p) {
        const double lo = ends[s] + (ends[s + 1] - ends[s]) * p / kPieces;
        const double hi = ends[s] + (ends[s + 1] - ends[s]) * (p + 1) / kPieces;
        for (int g = 0; g < 5; ++g)
          reference += (hi - lo) / 2 * w[g] * tevhost::length(c.tangent((lo + hi) / 2 + (hi - lo) / 2 * x[g]));
      }
    const double length = length_of(static_cast<int>(i));
    EXPECT_NEAR(length, static_cast<double>(reference), 1e-9 * static_cast<double>(reference));
  }
}

// Dense points of the model: every edge's and every face's, and the
// outline's corners must hold them all and come as close as they do.
void expect_outline_fits(const std::array<Vec3, 2>& box, const std::vector<Vec3>& points, double reach) {
  Vec3 low{1e300, 1e300, 1e300}, high{-1e300, -1e300, -1e300};
  for (const Vec3& p : points)
    for (int k = 0; k < 3; ++k) {
      EXPECT_GE(p[k], box[0][k] - 1e-9) << k;
      EXPECT_LE(p[k], box[1][k] + 1e-9) << k;
      low[k] = std::min(low[k], p[k]);
      high[k] = std::max(high[k], p[k]);
    }
  expect_near(box[0], low, reach, "low corner");
  expect_near(box[1], high, reach, "high corner");
}

std::vector<Vec3> edge_points(const tevhost::Model& m, int per_edge) {
  std::vector<Vec3> points;
  for (const tevhost::Edge& e : m.edges)
    for (int i = 0; i <= per_edge; ++i) points.push_back(e.curve.point(i * 1.0 / per_edge));
  return points;
}

TEST_F(KindsApi, OutlineOfCurvesTouchesTheirExtremes) {
  use_model(kCurves);
  const std::array<Vec3, 2> box = outline();
  expect_outline_fits(box, edge_points(model(), 200000), 1e-7);
  // The highest point is the B-spline's, below its middle pole (y 10).
  EXPECT_LT(box[1][1], 9.1);
}

TEST_F(KindsApi, OutlineOfAConvertedPartHoldsItsMeshesAndEdges) {
  use_knob();
  std::vector<Vec3> points = edge_points(model(), 20000);
  for (const tevhost::Surface& s : model().surfaces)
    points.insert(points.end(), s.mesh.points.begin(), s.mesh.points.end());
  for (const tevhost::Edge& e : model().edges)
    points.insert(points.end(), e.tessellation.begin(), e.tessellation.end());
  expect_outline_fits(outline(), points, 1e-6);
}

// A dome meshed coarsely (its top is no point of the mesh): the outline
// reaches the exact sphere's top, not the mesh's; and a sphere's pole
// outside its face (the dome's bottom) adds nothing.
TEST_F(KindsApi, OutlineOfAMeshedDomeReachesTheExactSurface) {
  std::string points, triangles;
  constexpr int kAround = 8;
  for (int ring = 0; ring < 2; ++ring)
    for (int i = 0; i < kAround; ++i) {
      const double a = 2 * kPi * (i + 0.5 * ring) / kAround, up = ring * kPi / 4;
      points += (points.empty() ? "[" : ", [") + std::to_string(5 * std::cos(up) * std::cos(a)) + ", " +
                std::to_string(5 * std::cos(up) * std::sin(a)) + ", " + std::to_string(5 * std::sin(up)) + "]";
    }
  for (int i = 0; i < kAround; ++i) {
    const int j = (i + 1) % kAround;
    triangles += (triangles.empty() ? "" : ", ") + std::string("[") + std::to_string(i) + ", " +
                 std::to_string(j) + ", " + std::to_string(kAround + i) + "], [" + std::to_string(j) + ", " +
                 std::to_string(kAround + j) + ", " + std::to_string(kAround + i) + "]";
    if (i >= 2) triangles += ", [8, " + std::to_string(kAround + i - 1) + ", " + std::to_string(kAround + i) + "]";
  }
  use_model(R"({"features": [{"type": 917}],
    "edges": [{"curve": "circle", "center": [0, 0, 0], "radius": 5, "normal": [0, 0, 1]}],
    "surfaces": [{"feature": "F1", "kind": "sphere", "center": [0, 0, 0], "radius": 5, "contours": [["E1"]],
                  "mesh": {"points": [)" + points + "], \"triangles\": [" + triangles + "]}}]}");
  ASSERT_FALSE(model().surfaces[0].mesh.triangles.empty());
  const std::array<Vec3, 2> box = outline();
  EXPECT_NEAR(box[1][2], 5, 1e-12) << "the sphere's top";
  EXPECT_NEAR(box[0][2], 0, 1e-12) << "the rim, not the sphere's bottom";
  EXPECT_NEAR(box[1][0], 5, 1e-12);
  EXPECT_NEAR(box[0][1], -5, 1e-12);
}

// Faces without meshes that bulge past their edges: a dome on its rim, a
// whole torus about a slanted axis, a B-spline cap.
TEST_F(KindsApi, OutlineOfFacesWithoutMeshesHoldsTheirBulges) {
  use_model(R"({"features": [{"type": 917}],
    "edges": [{"curve": "circle", "center": [0, 0, 0], "radius": 5, "normal": [0, 0, 1]}],
    "surfaces": [{"feature": "F1", "kind": "sphere", "center": [0, 0, 0], "radius": 5, "contours": [["E1"]]}]})");
  EXPECT_EQ(outline()[1][2], 5) << "the dome's top";

  // The torus: seams round the tube at u = 0 and round the axis at v = 0.
  const Vec3 axis = tevhost::unit({1, 1, 1}), x = tevhost::unit({1, -1, 0}), y = tevhost::cross(axis, x);
  const Vec3 c{1, 2, 3}, start = c + 7.0 * x;
  auto text = [](const Vec3& v) {
    return "[" + std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " + std::to_string(v[2]) + "]";
  };
  use_model(R"({"features": [{"type": 917}], "tolerance": 1e-5,
    "edges": [{"curve": "circle", "center": )" +
            text(c + 5.0 * x) + R"(, "radius": 2, "normal": )" + text(y) + R"(, "from": )" + text(start) +
            R"(},
              {"curve": "circle", "center": )" +
            text(c) + R"(, "radius": 7, "normal": )" + text(axis) + R"(, "from": )" + text(start) + R"(}],
    "surfaces": [{"feature": "F1", "kind": "torus", "center": )" +
            text(c) + R"(, "axis": )" + text(axis) + R"(, "x_axis": )" + text(x) +
            R"(, "major_radius": 5, "minor_radius": 2, "contours": [["E1", "E2"]]}]})");
  std::vector<Vec3> points;
  const tevhost::Surface& torus = model().surfaces[0];
  for (int i = 0; i < 400; ++i)
    for (int j = 0; j < 400; ++j) points.push_back(model().evaluate(torus, i * kPi / 200, j * kPi / 200).xyz);
  expect_outline_fits(outline(), points, 1e-3);

  // A B-spline cap rising to 4 in its middle, bounded by four lines at 0.
  use_model(R"({"features": [{"type": 917}],
    "edges": [{"curve": "line", "from": [0, 0, 0], "to": [2, 0, 0]}, {"curve": "line", "from": [2, 0, 0], "to": [2, 2, 0]},
              {"curve": "line", "from": [2, 2, 0], "to": [0, 2, 0]}, {"curve": "line", "from": [0, 2, 0], "to": [0, 0, 0]}],
    "surfaces": [{"feature": "F1", "kind": "bspline", "degree_u": 2, "degree_v": 2,
                  "poles": [[[0, 0, 0], [0, 1, 0], [0, 2, 0]], [[1, 0, 0], [1, 1, 16], [1, 2, 0]], [[2, 0, 0], [2, 1, 0], [2, 2, 0]]],
                  "knots_u": [0, 0, 0, 1, 1, 1], "knots_v": [0, 0, 0, 1, 1, 1], "contours": [["E1", "E2", "E3", "E4"]]}]})");
  const std::array<Vec3, 2> cap = outline();
  const double top = model().evaluate(model().surfaces[0], 0.5, 0.5).xyz[2];
  EXPECT_NEAR(top, 4, 1e-12);
  EXPECT_GE(cap[1][2], top);
  EXPECT_LE(cap[1][2], 16) << "no farther than its poles";
}

}  // namespace
