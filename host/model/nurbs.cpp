/*
 * Evaluates plain and rational B-spline curves and surfaces. Each evaluator clamps its parameters
 * into knots[degree] .. knots[poles], finds the span with knot_span, and gets the basis values and
 * derivatives on that span from basis. It then sums the weighted poles into homogeneous sums, and
 * the quotient rule turns these into the point and its derivatives. The evaluators index knots,
 * poles and weights without checks, so bspline_problem must pass first. Work vectors are
 * thread_local, so each thread reuses its own buffers.
 */
#include "model/nurbs.h"

#include <algorithm>
#include <cmath>

namespace tevhost {

namespace {

// The span i with knots[i] <= u < knots[i + 1] that holds u, within
// degree .. poles - 1; the last span holds the range's end.
int knot_span(int degree, int poles, const std::vector<double>& k, double u) {
  const int n = poles - 1;
  // At or past the end, u takes the last span of non-zero length, stepping down past repeated
  // knots. For knots 0 0 0 1 1 1, degree 2 and 3 poles: n = 2, k[3] = 1, and span 2 stays because
  // k[2] = 0 < k[3] = 1.
  if (u >= k[n + 1]) {
    int span = n;
    while (span > degree && !(k[span] < k[span + 1])) --span;
    return span;
  }
  // At or before the start, u takes the first non-empty span from degree upwards.
  if (u <= k[degree]) {
    int span = degree;
    while (span < n && !(k[span] < k[span + 1])) ++span;
    return span;
  }
  // Here k[degree] < u < k[n + 1]. The search keeps k[low] <= u < k[high] until high = low + 1, so
  // repeated knots never yield an empty span.
  int low = degree, high = n + 1;
  while (high - low > 1) {
    const int mid = (low + high) / 2;
    if (u < k[mid])
      high = mid;
    else
      low = mid;
  }
  return low;
}

// The non-zero basis functions of degree p at u on the span and their
// derivatives up to order n: ders[k * (p + 1) + j] is the k-th derivative
// of the function of pole span - p + j (0 beyond the degree).
// The result goes to ders; the work space is kept from call to call, so
// that evaluating a curve or a surface point allocates nothing once warm.
void basis(int span, double u, int p, int n, const std::vector<double>& k, std::vector<double>& ders) {
  const int w = p + 1;
  // Derivatives above the degree are zero, so only orders up to m are computed. Rows m + 1 .. n
  // keep the zeros set below.
  const int m = std::min(n, p);
  thread_local std::vector<double> ndu, left, right, a;
  ndu.assign(static_cast<size_t>(w * w), 0.0);
  left.assign(static_cast<size_t>(w), 0.0);
  right.assign(static_cast<size_t>(w), 0.0);
  a.assign(static_cast<size_t>(2 * w), 0.0);
  ders.assign(static_cast<size_t>((n + 1) * w), 0.0);
  auto at = [w](std::vector<double>& m, int r, int c) -> double& {
    return m[static_cast<size_t>(r * w + c)];
  };
  // ndu holds the basis values in and above its diagonal and the knot differences right[r + 1] +
  // left[j - r] below it. Column p then holds the degree-p values.
  at(ndu, 0, 0) = 1;
  for (int j = 1; j <= p; ++j) {
    left[j] = u - k[span + 1 - j];
    right[j] = k[span + j] - u;
    double saved = 0;
    for (int r = 0; r < j; ++r) {
      at(ndu, j, r) = right[r + 1] + left[j - r];
      const double temp = at(ndu, r, j - 1) / at(ndu, j, r);
      at(ndu, r, j) = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    at(ndu, j, j) = saved;
  }
  for (int j = 0; j <= p; ++j) ders[j] = at(ndu, j, p);
  // For function r, the coefficients of the kk-th derivative alternate between rows s1 and s2 of
  // a. Each row is built from the previous one.
  for (int r = 0; r <= p; ++r) {
    int s1 = 0, s2 = 1;
    at(a, 0, 0) = 1;
    for (int kk = 1; kk <= m; ++kk) {
      double d = 0;
      const int rk = r - kk, pk = p - kk;
      if (r >= kk) {
        at(a, s2, 0) = at(a, s1, 0) / at(ndu, pk + 1, rk);
        d = at(a, s2, 0) * at(ndu, rk, pk);
      }
      // j1 and j2 bound j so that rk + j stays at or above 0 and within the functions of degree
      // pk.
      const int j1 = rk >= -1 ? 1 : -rk;
      const int j2 = r - 1 <= pk ? kk - 1 : p - r;
      for (int j = j1; j <= j2; ++j) {
        at(a, s2, j) = (at(a, s1, j) - at(a, s1, j - 1)) / at(ndu, pk + 1, rk + j);
        d += at(a, s2, j) * at(ndu, rk + j, pk);
      }
      if (r <= pk) {
        at(a, s2, kk) = -at(a, s1, kk - 1) / at(ndu, pk + 1, r);
        d += at(a, s2, kk) * at(ndu, r, pk);
      }
      ders[static_cast<size_t>(kk * w + r)] = d;
      std::swap(s1, s2);
    }
  }
  // The loops above leave out the factor p! / (p - kk)!. For p = 3 it is 3 at order 1 and 6 at
  // order 2.
  double factor = p;
  for (int kk = 1; kk <= m; ++kk) {
    for (int j = 0; j <= p; ++j) ders[static_cast<size_t>(kk * w + j)] *= factor;
    factor *= p - kk;
  }
}

double clamp_to(double u, double start, double end) { return std::clamp(u, start, end); }

}  // namespace

std::string bspline_problem(int degree, size_t poles, const std::vector<double>& knots) {
  if (degree < 1) return "the degree must be 1 or more";
  if (poles < static_cast<size_t>(degree) + 1)
    return "a B-spline of degree " + std::to_string(degree) + " needs at least " +
           std::to_string(degree + 1) + " poles, not " + std::to_string(poles);
  // The size check comes before the range check, which indexes knots[poles].
  if (knots.size() != poles + static_cast<size_t>(degree) + 1)
    return "expected " + std::to_string(poles + degree + 1) + " knots (poles + degree + 1), found " +
           std::to_string(knots.size());
  for (size_t i = 1; i < knots.size(); ++i)
    if (knots[i] < knots[i - 1]) return "the knots decrease at knot " + std::to_string(i);
  if (!(bspline_start(degree, knots) < bspline_end(degree, poles, knots)))
    return "the curve's range, knots[degree] to knots[poles], is empty";
  return {};
}

double bspline_start(int degree, const std::vector<double>& knots) { return knots[degree]; }
double bspline_end(int /*degree*/, size_t poles, const std::vector<double>& knots) { return knots[poles]; }

void bspline_curve_at(int degree, const std::vector<Vec3>& poles, const std::vector<double>& knots,
                      const std::vector<double>& weights, double u, Vec3* point, Vec3* d1) {
  const int n = static_cast<int>(poles.size());
  u = clamp_to(u, bspline_start(degree, knots), bspline_end(degree, poles.size(), knots));
  const int span = knot_span(degree, n, knots, u);
  thread_local std::vector<double> ders;
  basis(span, u, degree, 1, knots, ders);
  const int w = degree + 1;
  // Homogeneous sums: A = sum N w P, W = sum N w, and their derivatives.
  Vec3 a{}, da{};
  double wt = 0, dwt = 0;
  for (int j = 0; j <= degree; ++j) {
    const int i = span - degree + j;
    // No weights means every weight is 1, a plain B-spline.
    const double weight = weights.empty() ? 1.0 : weights[i];
    a = a + (ders[j] * weight) * poles[i];
    da = da + (ders[w + j] * weight) * poles[i];
    wt += ders[j] * weight;
    dwt += ders[w + j] * weight;
  }
  const Vec3 c = (1.0 / wt) * a;
  if (point) *point = c;
  // Differentiating A = W C gives C' = (A' - W' C) / W.
  if (d1) *d1 = (1.0 / wt) * (da - dwt * c);
}

BsplineSurfacePoint bspline_surface_at(const BsplineNet& net, double u, double v) {
  const int pu = net.degree_u, pv = net.degree_v;
  u = clamp_to(u, bspline_start(pu, net.knots_u), bspline_end(pu, static_cast<size_t>(net.nu), net.knots_u));
  v = clamp_to(v, bspline_start(pv, net.knots_v), bspline_end(pv, static_cast<size_t>(net.nv), net.knots_v));
  const int su = knot_span(pu, net.nu, net.knots_u, u);
  const int sv = knot_span(pv, net.nv, net.knots_v, v);
  thread_local std::vector<double> bu, bv;
  // Order 2 is needed for the second derivatives.
  basis(su, u, pu, 2, net.knots_u, bu);
  basis(sv, v, pv, 2, net.knots_v, bv);
  const int wu = pu + 1, wv = pv + 1;
  // Homogeneous sums and their derivatives: d[k][l] is d^(k+l) / du^k dv^l.
  Vec3 a[3][3] = {};
  double wt[3][3] = {};
  for (int i = 0; i <= pu; ++i)
    for (int j = 0; j <= pv; ++j) {
      const size_t pole =
          static_cast<size_t>(su - pu + i) * static_cast<size_t>(net.nv) + static_cast<size_t>(sv - pv + j);
      const double weight = net.weights.empty() ? 1.0 : net.weights[pole];
      // Only the sums with k + l <= 2 are needed. The others in a and wt stay zero.
      for (int k = 0; k <= 2; ++k)
        for (int l = 0; k + l <= 2; ++l) {
          const double f = bu[static_cast<size_t>(k * wu + i)] * bv[static_cast<size_t>(l * wv + j)] * weight;
          a[k][l] = a[k][l] + f * net.poles[pole];
          wt[k][l] += f;
        }
    }
  // The quotient rule for S = A / W.
  BsplineSurfacePoint p;
  const double w = wt[0][0];
  p.s = (1.0 / w) * a[0][0];
  p.su = (1.0 / w) * (a[1][0] - wt[1][0] * p.s);
  p.sv = (1.0 / w) * (a[0][1] - wt[0][1] * p.s);
  // Differentiating A = W S twice in u gives A_uu = W_uu S + 2 W_u S_u + W S_uu, which is solved
  // here for S_uu.
  p.suu = (1.0 / w) * (a[2][0] - (2 * wt[1][0]) * p.su - wt[2][0] * p.s);
  p.svv = (1.0 / w) * (a[0][2] - (2 * wt[0][1]) * p.sv - wt[0][2] * p.s);
  p.suv = (1.0 / w) * (a[1][1] - wt[1][0] * p.sv - wt[0][1] * p.su - wt[1][1] * p.s);
  return p;
}

Vec3 bspline_normal(const BsplineNet& net, double u, double v, const BsplineSurfacePoint& at) {
  const Vec3 n = cross(at.su, at.sv);
  const double size = length(at.su) * length(at.sv);
  // The threshold is relative to |su| |sv|, so the surface's scale does not change what counts as
  // degenerate.
  if (length(n) > 1e-12 * size && size > 0) return unit(n);
  // Step towards the middle of the ranges until the normal shows.
  const double u0 = bspline_start(net.degree_u, net.knots_u);
  const double u1 = bspline_end(net.degree_u, static_cast<size_t>(net.nu), net.knots_u);
  const double v0 = bspline_start(net.degree_v, net.knots_v);
  const double v1 = bspline_end(net.degree_v, static_cast<size_t>(net.nv), net.knots_v);
  const double mu = (u0 + u1) / 2, mv = (v0 + v1) / 2;
  // Six tries, with step from 1e-6 to 0.1. Each moves that fraction of the way from (u, v) towards
  // the middle of the ranges.
  for (double step = 1e-6; step < 0.5; step *= 10) {
    const BsplineSurfacePoint p = bspline_surface_at(net, u + step * (mu - u), v + step * (mv - v));
    const Vec3 m = cross(p.su, p.sv);
    if (length(m) > 1e-12 * length(p.su) * length(p.sv) && length(m) > 0) return unit(m);
  }
  // A zero vector when no try gives a normal.
  return {};
}

}  // namespace tevhost
