"""Checks of a test host model file (version 2) that hold for any part:
curves and their ends, contours that connect, meshes on their surfaces and
turned the way the normals point, normals out of the material, holes."""

import math

import numpy as np


def name_index(name):
    return int(name[1:]) - 1


# ---------------------------------------------------------------- B-splines

def basis(knots, degree, t):
    """All B-spline basis functions of the degree at t (the curve's last
    parameter belongs to the last span)."""
    knots = np.asarray(knots, float)
    n = len(knots) - degree - 1
    lo, hi = knots[degree], knots[n]
    t = min(max(t, lo), hi)
    span = degree
    while span < n - 1 and not (knots[span] <= t < knots[span + 1]):
        span += 1
    values = np.zeros(n)
    # Cox-de Boor on the non-zero functions of the span.
    local = [1.0]
    for p in range(1, degree + 1):
        nxt = [0.0] * (p + 1)
        for r in range(p):
            i = span - p + 1 + r
            left = knots[i + p] - knots[i]
            a = (t - knots[i]) / left if left > 0 else 0.0
            nxt[r] += (1 - a) * local[r]
            nxt[r + 1] += a * local[r]
        local = nxt
    for r in range(degree + 1):
        values[span - degree + r] = local[r]
    return values


def bspline_curve_point(c, t):
    b = basis(c["knots"], c["degree"], t)
    poles = np.asarray(c["poles"], float)
    w = np.asarray(c.get("weights", [1.0] * len(poles)), float)
    bw = b * w
    return bw @ poles / bw.sum()


def bspline_curve_range(c):
    k, p = c["knots"], c["degree"]
    return k[p], k[len(k) - p - 1]


def bspline_surface_point(s, u, v):
    bu = basis(s["knots_u"], s["degree_u"], u)
    bv = basis(s["knots_v"], s["degree_v"], v)
    poles = np.asarray(s["poles"], float)
    w = np.asarray(s["weights"], float) if "weights" in s else np.ones(poles.shape[:2])
    bw = np.outer(bu, bv) * w
    return np.einsum("ij,ijk->k", bw, poles) / bw.sum()


def bspline_surface_range(s):
    ku, kv, pu, pv = s["knots_u"], s["knots_v"], s["degree_u"], s["degree_v"]
    return (ku[pu], ku[len(ku) - pu - 1]), (kv[pv], kv[len(kv) - pv - 1])


# ---------------------------------------------------------------- curves

def frame(normal, x_axis):
    n = np.asarray(normal, float)
    x = np.asarray(x_axis, float)
    return n, x, np.cross(n, x)


def curve_ends(e):
    kind = e["curve"]
    if kind == "line" or kind == "arc":
        return np.asarray(e["from"], float), np.asarray(e["to"], float)
    if kind == "circle":
        p = np.asarray(e["from"], float)
        return p, p
    if kind == "ellipse":
        return ellipse_point(e, e["start_angle"]), ellipse_point(e, e["end_angle"])
    if kind == "bspline":
        t0, t1 = bspline_curve_range(e)
        return bspline_curve_point(e, t0), bspline_curve_point(e, t1)
    raise AssertionError("unknown curve " + kind)


def ellipse_point(e, a):
    n, x, y = frame(e["normal"], e["major_axis"])
    return (np.asarray(e["center"], float) + e["major_radius"] * math.cos(a) * x
            + e["minor_radius"] * math.sin(a) * y)


def ccw_angle(center, normal, start, p):
    """The angle counter-clockwise about the normal from start to p."""
    n = np.asarray(normal, float)
    a = np.asarray(start, float) - center
    b = np.asarray(p, float) - center
    ang = math.atan2(np.dot(np.cross(a, b), n), np.dot(a, b))
    return ang if ang >= 0 else ang + 2 * math.pi


def curve_problems(i, e, tol, deflection):
    """What is wrong with edge i: its curve data, and its tessellation
    against its curve (points on it, from its start to its end)."""
    name = "E%d" % (i + 1)
    out = []
    near = tol + deflection / 20
    kind = e["curve"]
    pts = np.asarray(e.get("tessellation", []), float).reshape(-1, 3)
    if kind == "line":
        a, b = curve_ends(e)
        d = b - a
        if np.linalg.norm(d) <= tol:
            out.append(name + ": a line without length")
        elif len(pts):
            off = np.cross(pts - a, d / np.linalg.norm(d))
            if np.abs(off).max() > near:
                out.append(name + ": tessellation off the line")
    elif kind in ("arc", "circle"):
        c = np.asarray(e["center"], float)
        n = np.asarray(e["normal"], float)
        if abs(np.linalg.norm(n) - 1) > 1e-9:
            out.append(name + ": normal not a unit vector")
        start = np.asarray(e["from"], float)
        r = e["radius"] if kind == "circle" else np.linalg.norm(start - c)
        if kind == "arc" and abs(np.linalg.norm(np.asarray(e["to"], float) - c) - r) > tol:
            out.append(name + ": arc ends at different distances from the centre")
        if abs(np.dot(start - c, n)) > tol:
            out.append(name + ": start not in the plane of the circle")
        if len(pts):
            rad = np.linalg.norm(pts - c, axis=1)
            if np.abs(rad - r).max() > near or np.abs((pts - c) @ n).max() > near:
                out.append(name + ": tessellation off the circle")
            if kind == "arc":
                sweep = ccw_angle(c, n, start, e["to"])
                for p in pts[1:-1]:
                    if ccw_angle(c, n, start, p) > sweep + 1e-6:
                        out.append(name + ": tessellation outside the arc (clockwise?)")
                        break
    elif kind == "ellipse":
        if not e["minor_radius"] <= e["major_radius"]:
            out.append(name + ": minor radius above the major one")
        if not e["start_angle"] < e["end_angle"] <= e["start_angle"] + 2 * math.pi + 1e-12:
            out.append(name + ": angles out of order")
        n, x, y = frame(e["normal"], e["major_axis"])
        if abs(np.dot(n, x)) > 1e-9:
            out.append(name + ": major axis not in the plane")
        if len(pts):
            d = pts - np.asarray(e["center"], float)
            q = np.sqrt((d @ x / e["major_radius"]) ** 2 + (d @ y / e["minor_radius"]) ** 2)
            if (np.abs(q - 1) * e["minor_radius"]).max() > near or np.abs(d @ n).max() > near:
                out.append(name + ": tessellation off the ellipse")
    elif kind == "bspline":
        k, p, poles = e["knots"], e["degree"], e["poles"]
        if p < 1 or len(poles) < p + 1 or len(k) != len(poles) + p + 1:
            out.append(name + ": knots, poles and degree do not match")
        if any(b < a for a, b in zip(k, k[1:])):
            out.append(name + ": knots decrease")
        if "weights" in e and (len(e["weights"]) != len(poles) or min(e["weights"]) <= 0):
            out.append(name + ": bad weights")
    else:
        out.append(name + ": unknown curve " + kind)
    if len(pts) >= 2 and not out:
        a, b = curve_ends(e)
        if np.linalg.norm(pts[0] - a) > near or np.linalg.norm(pts[-1] - b) > near:
            out.append(name + ": tessellation does not run from the start to the end")
    return out


# ---------------------------------------------------------------- surfaces

def surface_point(s, u, v):
    kind = s["kind"]
    if kind == "plane":
        n, x, y = frame(s["normal"], s["x_axis"])
        return np.asarray(s["origin"], float) + u * x + v * y
    if kind in ("cylinder", "cone"):
        a, x, y = frame(s["axis"], s["x_axis"])
        r = s["radius"] + (v * math.tan(s["half_angle"]) if kind == "cone" else 0)
        return np.asarray(s["origin"], float) + v * a + r * (math.cos(u) * x + math.sin(u) * y)
    if kind == "sphere":
        a, x, y = frame(s["axis"], s["x_axis"])
        return np.asarray(s["center"], float) + s["radius"] * (
            math.cos(v) * (math.cos(u) * x + math.sin(u) * y) + math.sin(v) * a)
    if kind == "torus":
        a, x, y = frame(s["axis"], s["x_axis"])
        radial = math.cos(u) * x + math.sin(u) * y
        return (np.asarray(s["center"], float) + (s["major_radius"] + s["minor_radius"] * math.cos(v)) * radial
                + s["minor_radius"] * math.sin(v) * a)
    if kind == "bspline":
        return bspline_surface_point(s, u, v)
    raise AssertionError("unknown surface " + kind)


def analytic_normals_and_distances(s, pts):
    """For points near an analytic surface: its normal (out of the material)
    at each and each one's distance from it. None for a B-spline."""
    kind = s["kind"]
    sign = -1.0 if s.get("inward") else 1.0
    if kind == "plane":
        n = np.asarray(s["normal"], float)
        return np.tile(n, (len(pts), 1)), np.abs((pts - np.asarray(s["origin"], float)) @ n)
    if kind == "bspline":
        return None
    a = np.asarray(s["axis"], float)
    base = np.asarray(s["origin"] if kind in ("cylinder", "cone") else s["center"], float)
    d = pts - base
    h = d @ a
    radial = d - np.outer(h, a)
    rho = np.linalg.norm(radial, axis=1)
    rhat = radial / np.maximum(rho, 1e-300)[:, None]
    if kind == "cylinder":
        return sign * rhat, np.abs(rho - s["radius"])
    if kind == "cone":
        # Beyond the apex the radius runs negative and the cone opens the
        # other way.
        t = s["half_angle"]
        signed = s["radius"] + h * math.tan(t)
        side = np.where(signed < 0, -1.0, 1.0)
        n = math.cos(t) * rhat - np.outer(side * math.sin(t), a)
        return sign * n, np.abs(rho - np.abs(signed)) * math.cos(t)
    if kind == "sphere":
        dist = np.linalg.norm(d, axis=1)
        return sign * d / dist[:, None], np.abs(dist - s["radius"])
    if kind == "torus":
        # Where the tube crosses the axis, a point lies on the tube round
        # the far point of the core circle.
        near = d - s["major_radius"] * rhat
        far = d + s["major_radius"] * rhat
        dn = np.abs(np.linalg.norm(near, axis=1) - s["minor_radius"])
        df = np.abs(np.linalg.norm(far, axis=1) - s["minor_radius"])
        w = np.where((df < dn)[:, None], far, near)
        dist = np.linalg.norm(w, axis=1)
        return sign * w / dist[:, None], np.minimum(dn, df)
    raise AssertionError("unknown surface " + kind)


def bspline_normal(s, u, v):
    (u0, u1), (v0, v1) = bspline_surface_range(s)
    hu, hv = (u1 - u0) * 1e-5, (v1 - v0) * 1e-5
    uu = min(max(u, u0 + hu), u1 - hu)
    vv = min(max(v, v0 + hv), v1 - hv)
    du = bspline_surface_point(s, uu + hu, vv) - bspline_surface_point(s, uu - hu, vv)
    dv = bspline_surface_point(s, uu, vv + hv) - bspline_surface_point(s, uu, vv - hv)
    n = np.cross(du, dv)
    n /= np.linalg.norm(n)
    return -n if s.get("flip") else n


def triangles_of(s):
    mesh = s.get("mesh")
    if not mesh:
        return np.zeros((0, 3)), np.zeros((0, 3), int)
    return np.asarray(mesh["points"], float).reshape(-1, 3), np.asarray(mesh["triangles"], int).reshape(-1, 3)


def signed_volume(model):
    total = 0.0
    for s in model["surfaces"]:
        pts, tri = triangles_of(s)
        if len(tri):
            a, b, c = pts[tri[:, 0]], pts[tri[:, 1]], pts[tri[:, 2]]
            total += np.einsum("ij,ij->i", a, np.cross(b, c)).sum() / 6
    return total


def surface_problems(i, s, tol, deflection, size):
    name = "S%d" % (i + 1)
    out = []
    pts, tri = triangles_of(s)
    if len(tri):
        if tri.min() < 0 or tri.max() >= len(pts):
            return [name + ": mesh triangles point past its points"]
        a, b, c = pts[tri[:, 0]], pts[tri[:, 1]], pts[tri[:, 2]]
        tn = np.cross(b - a, c - a)
        area = np.linalg.norm(tn, axis=1)
        keep = area > 1e-10 * size * size
        centroids = (a + b + c) / 3
        found = analytic_normals_and_distances(s, centroids[keep])
        if found is not None:
            normals, _ = found
            facing = np.einsum("ij,ij->i", tn[keep], normals)
            if (facing <= 0).any():
                out.append("%s: %d of %d mesh triangles turned against the %s's normal"
                           % (name, int((facing <= 0).sum()), int(keep.sum()), s["kind"]))
            _, dist = analytic_normals_and_distances(s, pts)
            if dist.max() > tol + deflection / 20:
                out.append("%s: mesh points off the %s (by %g)" % (name, s["kind"], dist.max()))
    if "pick_uv" in s:
        q = surface_point(s, *s["pick_uv"])
        if len(pts):
            edges = np.concatenate([a - b, b - c, c - a]) if len(tri) else np.zeros((1, 3))
            reach = np.linalg.norm(edges, axis=1).max() + tol
            if np.linalg.norm(pts - q, axis=1).min() > reach:
                out.append(name + ": pick_uv lands off the face")
            if s["kind"] == "bspline" and len(tri):
                nearest = np.argmin(np.linalg.norm(centroids - q, axis=1))
                if np.dot(tn[nearest], bspline_normal(s, *s["pick_uv"])) <= 0:
                    out.append(name + ": B-spline normal (flip) against the mesh")
    return out


# ---------------------------------------------------------------- the model

def chain(model, contour, tol):
    """True when the edges connect end to start, each run either way, and
    the last returns to the first."""
    ends = [curve_ends(model["edges"][name_index(e)]) for e in contour]
    for first in (ends[0], ends[0][::-1]):
        start, at = first
        ok = True
        for a, b in ends[1:]:
            if np.linalg.norm(at - a) <= tol:
                at = b
            elif np.linalg.norm(at - b) <= tol:
                at = a
            else:
                ok = False
                break
        if ok and np.linalg.norm(at - start) <= tol:
            return True
    return False


def outer_first(model, s, tol):
    """On a plane, the outer contour (the first) encloses the others: their
    extents in the plane lie within its extent."""
    _, x, y = frame(s["normal"], s["x_axis"])
    boxes = []
    for contour in s["contours"]:
        pts = np.concatenate([np.asarray(model["edges"][name_index(e)]["tessellation"], float).reshape(-1, 3)
                              for e in contour])
        uv = np.stack([pts @ x, pts @ y], axis=1)
        boxes.append((uv.min(axis=0), uv.max(axis=0)))
    lo, hi = boxes[0]
    return all((b_lo >= lo - tol).all() and (b_hi <= hi + tol).all() for b_lo, b_hi in boxes[1:])


def model_size(model):
    pts = [np.asarray(s["mesh"]["points"], float).reshape(-1, 3) for s in model["surfaces"] if "mesh" in s]
    pts = np.concatenate(pts) if pts else np.zeros((1, 3))
    return float(np.linalg.norm(pts.max(axis=0) - pts.min(axis=0))) or 1.0


def problems(model):
    """Everything that breaks the model file's rules or the part's geometry."""
    out = []
    if model.get("format") != "tevhost-model" or model.get("version") != 2:
        out.append("not a version 2 model file")
    tol = model["tolerance"]
    size = model_size(model)
    deflection = size * 2e-3
    features, edges, surfaces = model["features"], model["edges"], model["surfaces"]
    for i, e in enumerate(edges):
        out += curve_problems(i, e, tol, deflection)
    users = [set() for _ in edges]
    for i, s in enumerate(surfaces):
        if not 0 <= name_index(s["feature"]) < len(features):
            out.append("S%d: no feature %s" % (i + 1, s["feature"]))
        if not s["contours"]:
            out.append("S%d: no contour" % (i + 1))
        for k, contour in enumerate(s["contours"]):
            for e in contour:
                users[name_index(e)].add(i)
            if not chain(model, contour, tol):
                out.append("S%d/C%d: edges do not connect" % (i + 1, k + 1))
        if s["kind"] == "plane" and len(s["contours"]) > 1 and not outer_first(model, s, tol):
            out.append("S%d: the first contour is not the outer one" % (i + 1))
        out += surface_problems(i, s, tol, deflection, size)
    for i, u in enumerate(users):
        if len(u) > 2:
            out.append("E%d bounds more than two surfaces" % (i + 1))
        if not u:
            out.append("E%d bounds no surface" % (i + 1))
    # Holes come after the solids, so that their rims belong to them.
    types = [f["type"] for f in features]
    if 911 in types and 917 in types and types.index(911) < len(types) - types[::-1].index(917) - 1:
        out.append("a hole feature before a solid")
    for i, s in enumerate(surfaces):
        if features[name_index(s["feature"])]["type"] == 911:
            if s["kind"] not in ("cylinder", "cone") or not s.get("inward"):
                out.append("S%d: in a hole but not an inner cylinder or cone" % (i + 1))
    if signed_volume(model) <= 0:
        out.append("the meshes enclose no volume: normals into the material")
    return out


def holes(model):
    """Each hole feature's surfaces as (kind, radius) pairs."""
    found = {}
    for s in model["surfaces"]:
        f = name_index(s["feature"])
        if model["features"][f]["type"] == 911:
            found.setdefault(f, []).append((s["kind"], round(s["radius"], 6)))
    return [sorted(v) for _, v in sorted(found.items())]
