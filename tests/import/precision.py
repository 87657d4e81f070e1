#!/usr/bin/env python3
"""The converter writes every number at full precision: on sample parts of
the kernel (Debian's occt-misc), every radius, angle and B-spline pole of
a converted part is one the part file itself holds, as the kernel alone
reads it (part_values), to within rounding to 15 significant digits. The
part's tolerance is no rounding step: MODERN_Sink_1.brep, whose tolerance
is 0.339, keeps its hole of radius 1.9131615.

usage: precision.py TEVHOST_IMPORT PART_VALUES WORK_DIR
"""
import bisect
import json
import os
import subprocess
import sys
import unittest

CONVERTER, PART_VALUES, WORK = "", "", ""
SAMPLES = "/usr/share/opencascade/data/occ"
PARTS = ["MODERN_Sink_1.brep", "mal_tige.brep", "hammer.brep", "Pump_Nut.brep", "CrankArm.brep"]
# Rounding to 15 significant digits moves a number by at most this much of
# its size.
RELATIVE = 5e-15


def model_values(model):
    """The numbers of the model file by the kinds part_values gives."""
    values = {}

    def put(kind, v):
        values.setdefault(kind, []).append(v)

    for s in model["surfaces"]:
        kind = s["kind"]
        if kind in ("cylinder", "sphere"):
            put(kind + " radius", s["radius"])
        elif kind == "cone":
            put("cone radius", s["radius"])
            put("cone half angle", s["half_angle"])
        elif kind == "torus":
            put("torus major radius", s["major_radius"])
            put("torus minor radius", s["minor_radius"])
        elif kind == "bspline":
            values.setdefault("bspline poles", []).append([c for row in s["poles"] for p in row for c in p])
    for e in model["edges"]:
        if e["curve"] == "circle":
            put("circle radius", e["radius"])
    return values


def relative(v, w):
    return abs(v - w) / max(abs(w), 1e-300)


def nearest(sorted_values, v):
    i = bisect.bisect_left(sorted_values, v)
    return min((sorted_values[j] for j in (i - 1, i) if 0 <= j < len(sorted_values)), key=lambda w: abs(w - v))


class FullPrecision(unittest.TestCase):
    def setUp(self):
        if not os.path.isdir(SAMPLES):
            self.skipTest("the samples of occt-misc are not installed")

    def convert(self, name):
        out = os.path.join(WORK, name + ".json")
        done = subprocess.run([CONVERTER, "--quiet", "-o", out, os.path.join(SAMPLES, name)],
                              capture_output=True, text=True, timeout=600)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(out) as f:
            return json.load(f)

    def file_values(self, name):
        done = subprocess.run([PART_VALUES, os.path.join(SAMPLES, name)], capture_output=True, text=True,
                              timeout=600)
        self.assertEqual(done.returncode, 0, done.stderr)
        values = json.loads(done.stdout)
        return {kind: v if kind == "bspline poles" else sorted(v) for kind, v in values.items()}

    def test_every_number_is_the_files_own(self):
        for name in PARTS:
            with self.subTest(part=name):
                ours = model_values(self.convert(name))
                theirs = self.file_values(name)
                self.assertTrue(ours, "the part has numbers to compare")
                for kind, values in ours.items():
                    self.assertIn(kind, theirs)
                    if kind == "bspline poles":
                        self.same_bspline_poles(values, theirs[kind])
                        continue
                    worst = max(relative(v, nearest(theirs[kind], v)) for v in values)
                    self.assertLessEqual(worst, RELATIVE, "%s: %d values" % (kind, len(values)))

    def same_bspline_poles(self, ours, theirs):
        """A B-spline face of the file is found in the model by its poles,
        matched loosely (faces of other kinds become B-splines too); its
        poles must then be the file's own."""
        matched = 0
        for poles in theirs:
            near = [p for p in ours if len(p) == len(poles) and max(abs(a - b) for a, b in zip(p, poles)) < 1.0]
            if not near:
                continue
            matched += 1
            worst = min(max(relative(a, b) for a, b in zip(p, poles)) for p in near)
            self.assertLessEqual(worst, RELATIVE, "the poles of a B-spline face")
        self.assertEqual(matched, len(theirs), "every B-spline face of the file is in the model")

    def test_the_tolerance_rounds_nothing(self):
        model = self.convert("MODERN_Sink_1.brep")
        self.assertGreater(model["tolerance"], 0.3)
        radii = model_values(model)["circle radius"]
        self.assertTrue(any(abs(r - 1.9131615) < 1e-6 for r in radii), sorted(set(radii)))


if __name__ == "__main__":
    CONVERTER, PART_VALUES, WORK = sys.argv[1:4]
    os.makedirs(WORK, exist_ok=True)
    unittest.main(argv=[sys.argv[0], "-v"])
