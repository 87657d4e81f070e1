#include "convert/curves.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <cmath>

#include "convert/kernel_vec.h"
#include "part/vec3.h"

namespace tevimport {

namespace {

constexpr double kTwoPi = 2 * M_PI;

BSplineCurve record_of(const Geom_BSplineCurve& bs) {
  BSplineCurve out;
  out.degree = bs.Degree();
  for (int i = 1; i <= bs.NbPoles(); ++i) out.poles.push_back(vec(bs.Pole(i).XYZ()));
  const TColStd_Array1OfReal& knots = bs.KnotSequence();
  for (int i = knots.Lower(); i <= knots.Upper(); ++i) out.knots.push_back(knots(i));
  if (bs.IsRational()) {
    for (int i = 1; i <= bs.NbPoles(); ++i) out.weights.push_back(bs.Weight(i));
  }
  return out;
}

// A polyline through points along the curve: the last resort, for a curve
// the kernel can neither convert nor approximate.
BSplineCurve polyline_spline(const BRepAdaptor_Curve& curve, double tolerance) {
  GCPnts_TangentialDeflection sampler(curve, 0.1, tolerance, 2);
  BSplineCurve out;
  out.degree = 1;
  out.knots.push_back(0);
  for (int i = 1; i <= sampler.NbPoints(); ++i) {
    out.poles.push_back(vec(sampler.Value(i).XYZ()));
    out.knots.push_back(i - 1);
  }
  out.knots.push_back(out.knots.back());
  return out;
}

bool ends_at(const Geom_BSplineCurve& bs, const gp_Pnt& start, const gp_Pnt& end, double tolerance) {
  return bs.StartPoint().Distance(start) <= tolerance && bs.EndPoint().Distance(end) <= tolerance;
}

BSplineCurve spline_of(const TopoDS_Edge& edge, const BRepAdaptor_Curve& curve, double tolerance) {
  const double first = curve.FirstParameter(), last = curve.LastParameter();
  const gp_Pnt start = curve.Value(first), end = curve.Value(last);
  Handle(Geom_BSplineCurve) bs;
  double a = 0, b = 0;
  const Handle(Geom_Curve) geom = BRep_Tool::Curve(edge, a, b);  // placed where the edge is
  if (!geom.IsNull()) {
    try {
      bs = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(geom, a, b));
    } catch (const Standard_Failure&) {
      bs.Nullify();  // offset curves and their like: approximated below
    }
  }
  if (bs.IsNull() || !ends_at(*bs, start, end, tolerance)) {
    try {
      GeomConvert_ApproxCurve approx(new BRepAdaptor_Curve(curve), tolerance / 2, GeomAbs_C2, 200, 8);
      bs = approx.HasResult() ? approx.Curve() : Handle(Geom_BSplineCurve)();
    } catch (const Standard_Failure&) {
      bs.Nullify();
    }
  }
  if (bs.IsNull() || !ends_at(*bs, start, end, tolerance)) return polyline_spline(curve, tolerance);
  if (bs->IsPeriodic()) bs->SetNotPeriodic();
  return record_of(*bs);
}

bool is_full_turn(double first, double last) { return last - first >= kTwoPi - 1e-9; }

// The parameter of a circle is the angle counter-clockwise about the axis.
// An arc that ends where it starts, a short step short of a full turn, is
// the full circle.
Curve circle_or_arc(const gp_Ax2& axes, double radius, double first, double last, const Vec3& start,
                    const Vec3& end, double tolerance) {
  const Vec3 center = vec(axes.Location().XYZ());
  const Vec3 normal = vec(axes.Direction().XYZ());
  const Vec3 gap = end - start;
  const bool closes = last - first > M_PI && std::sqrt(dot(gap, gap)) <= tolerance;
  if (is_full_turn(first, last) || closes) return Circle{center, normal, start, radius};
  return Arc{center, start, end, normal};
}

}  // namespace

Curve edge_curve(const TopoDS_Edge& any, double tolerance) {
  const TopoDS_Edge edge = TopoDS::Edge(any.Oriented(TopAbs_FORWARD));
  const BRepAdaptor_Curve curve(edge);
  const double first = curve.FirstParameter(), last = curve.LastParameter();
  const Vec3 start = vec(curve.Value(first).XYZ()), end = vec(curve.Value(last).XYZ());
  switch (curve.GetType()) {
    case GeomAbs_Line:
      return Line{start, end};
    case GeomAbs_Circle: {
      const gp_Circ circle = curve.Circle();
      return circle_or_arc(circle.Position(), circle.Radius(), first, last, start, end, tolerance);
    }
    case GeomAbs_Ellipse: {
      const gp_Elips ellipse = curve.Ellipse();
      const gp_Ax2& axes = ellipse.Position();  // right-handed: Y = normal x X
      // An ellipse with equal radii is a circle, and a circle is what a
      // plug-in asking for arcs expects.
      if (ellipse.MajorRadius() - ellipse.MinorRadius() <= tolerance / 2)
        return circle_or_arc(axes, ellipse.MajorRadius(), first, last, start, end, tolerance);
      Ellipse out;
      out.center = vec(axes.Location().XYZ());
      out.normal = vec(axes.Direction().XYZ());
      out.major_axis = vec(axes.XDirection().XYZ());
      out.major_radius = ellipse.MajorRadius();
      out.minor_radius = ellipse.MinorRadius();
      out.start_angle = first;
      out.end_angle = last;
      if (is_full_turn(first, last)) {
        // Exactly one turn, however the sum rounds.
        out.end_angle = first + kTwoPi;
        while (out.end_angle - first > kTwoPi) out.end_angle = std::nextafter(out.end_angle, -HUGE_VAL);
      }
      return out;
    }
    default:
      return spline_of(edge, curve, tolerance);
  }
}

}  // namespace tevimport
