#!/usr/bin/env python3
"""The sample plug-in through the host on a real STEP part (the converter's
test plate: a through hole, a drilled blind hole with its cone tip, a step
with a concave round): every example command, and what the transcript,
demo.log, demo.dxf (read by ezdxf) and the picture show of it. Then parts
the host cannot use: not a part at all, and a part without solids.

The names of the part's items are taken from the model the host makes of
it (--dump-model), so the test follows the converter's numbering.

usage: part_e2e.py [EMULATOR...] TEVHOST SAMPLE_PLUGIN SAMPLE_BASE PARTS_DIR WORK_DIR
"""
import json
import math
import os
import re
import shutil
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET

import ezdxf

RUN, TEVHOST, PLUGIN, BASE, PARTS, WORK = [], "", "", "", "", ""
SVG = "{http://www.w3.org/2000/svg}"


def host(*args, cwd=None):
    return subprocess.run(RUN + [TEVHOST, *args], capture_output=True, text=True, cwd=cwd, timeout=300)


def edge_ends(e):
    if e["curve"] == "line":
        return e["from"], e["to"]
    if e["curve"] == "arc":
        return e["from"], e["to"]
    return None


class SampleOnAPart(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.part = os.path.join(PARTS, "plate.step")
        done = host("--model", cls.part, "--dump-model")
        if done.returncode != 0:
            raise AssertionError("the host cannot read the part: " + done.stderr)
        cls.model = json.loads(done.stdout)
        m = cls.model
        cls.holes = ["F%d" % (i + 1) for i, f in enumerate(m["features"]) if f["type"] == 911]
        # A rim of a hole: a full circle on a hole's wall.
        hole_surfaces = {i for i, s in enumerate(m["surfaces"]) if "F%d" % (int(s["feature"][1:])) in cls.holes}
        rims = []
        for i in sorted(hole_surfaces):
            for contour in m["surfaces"][i]["contours"]:
                for name in contour:
                    e = m["edges"][int(name[1:]) - 1]
                    if e["curve"] == "circle":
                        rims.append((name, e["radius"]))
        cls.rim, cls.rim_radius = rims[0]
        # The plane with the most arcs (the side the round ends in), and
        # the top face (the plane facing +Z at the greatest height).
        planes = [(i, s) for i, s in enumerate(m["surfaces"]) if s["kind"] == "plane"]

        def arcs(s):
            return sum(m["edges"][int(n[1:]) - 1]["curve"] == "arc" for c in s["contours"] for n in c)

        cls.side = max(planes, key=lambda p: arcs(p[1]))
        cls.top = max((p for p in planes if p[1]["normal"] == [0, 0, 1]), key=lambda p: p[1]["origin"][2])
        cls.dir = os.path.join(WORK, "sample_on_a_part")
        shutil.rmtree(cls.dir, ignore_errors=True)
        os.makedirs(cls.dir)
        cls.script = os.path.join(cls.dir, "part.session")
        with open(cls.script, "w") as f:
            f.write("menubar sample\nchoose -ex1\nchoose -ex2\npick %s\nchoose -ex3\npick S%d\n"
                    "invoke sample -ex5\npick S%d\nchoose QUIT\n" % (cls.rim, cls.side[0] + 1, cls.top[0] + 1))
        cls.svg = os.path.join(cls.dir, "part.svg")
        cls.session = host("--model", cls.part, "--base-dir", BASE, "--script", cls.script, "--svg", cls.svg,
                       "--strict", PLUGIN, cwd=cls.dir)

    def test_the_session_runs_through(self):
        self.assertEqual(self.session.returncode, 0, self.session.stderr + self.session.stdout)
        self.assertIn('host: the current model is "plate": 3 features, 12 surfaces, 29 edges', self.session.stdout)

    def test_ex1_highlights_the_holes(self):
        for name in self.holes:
            self.assertRegex(self.session.stdout, r"highlight: %s \(hole \d\) in colour 8 \(highlight\)" % name)
        self.assertEqual(len(self.holes), 2)

    def test_ex2_shows_the_diameter_of_a_rim(self):
        self.assertIn("pick: %s, circle r=%g" % (self.rim, self.rim_radius), self.session.stdout)
        self.assertIn("message: Diameter: %f\n" % (2 * self.rim_radius), self.session.stdout)

    def test_ex3_writes_a_line_or_arc_for_each_straight_or_arc_edge(self):
        m = self.model
        surface = self.side[1]
        lines = arcs = 0
        for contour in surface["contours"]:
            for name in contour:
                kind = m["edges"][int(name[1:]) - 1]["curve"]
                lines += kind == "line"
                arcs += kind == "arc"
        self.assertGreater(arcs, 0, "the face chosen has an arc")
        doc = ezdxf.readfile(os.path.join(self.dir, "demo.dxf"))
        auditor = doc.audit()
        self.assertEqual(len(auditor.errors), 0, [str(e) for e in auditor.errors])
        entities = list(doc.modelspace())
        self.assertEqual(sum(e.dxftype() == "LINE" for e in entities), lines)
        self.assertEqual(sum(e.dxftype() == "ARC" for e in entities), arcs)
        self.assertEqual(len(entities), lines + arcs)
        # The lines are the face's straight edges flattened onto XY.
        ends = sorted(tuple(round(c, 6) for c in p[:2])
                      for n in (n for c in surface["contours"] for n in c)
                      for e in [m["edges"][int(n[1:]) - 1]] if e["curve"] == "line"
                      for p in (e["from"], e["to"]))
        drawn = sorted((round(p.x, 6), round(p.y, 6))
                       for e in entities if e.dxftype() == "LINE" for p in (e.dxf.start, e.dxf.end))
        self.assertEqual(drawn, ends)

    def test_ex5_logs_and_draws_the_tessellation_two_above_the_face(self):
        m = self.model
        names = [n for c in self.top[1]["contours"] for n in c]
        counts = [len(m["edges"][int(n[1:]) - 1]["tessellation"]) for n in names]
        with open(os.path.join(self.dir, "demo.log")) as f:
            log = f.read().splitlines()
        self.assertEqual(len(log), 3 * sum(counts))
        draws = re.findall(r"draw: polyline (\d+) in colour 9 \(drawing\), (\d+) points from \(([^)]*)\)",
                           self.session.stdout)
        self.assertEqual([int(d[1]) for d in draws], counts)
        for name, (_, _, start) in zip(names, draws):
            first = m["edges"][int(name[1:]) - 1]["tessellation"][0]
            want = [first[0], first[1], first[2] + 2]
            for got, wanted in zip((float(c) for c in start.split(", ")), want):
                self.assertAlmostEqual(got, wanted, delta=1e-6, msg=name)
        self.assertIn("host: %d arrays given to the plug-in, all released through TevArrayFree" % len(names),
                      self.session.stdout)

    def test_the_picture_shows_the_part_the_holes_and_the_drawing(self):
        root = ET.parse(self.svg).getroot()
        texts = [t.text or "" for t in root.iter(SVG + "text")]
        for name in self.holes:
            self.assertTrue(any(t.startswith(name + " (hole") and "colour 8" in t for t in texts), texts)
        # Every surface is drawn; those with a mesh in view from it.
        ids = {p.get("id") for p in root.iter(SVG + "path") if p.get("id")}
        self.assertEqual(ids, {"S%d" % (i + 1) for i in range(len(self.model["surfaces"]))})
        self.assertTrue(any(p.get("class") == "mesh" for p in root.iter(SVG + "path")))
        # The holes' walls in the highlight colour.
        highlighted = [p for p in root.iter(SVG + "path") if p.get("fill") == "#f76707"]
        self.assertGreaterEqual(len(highlighted), 2)
        # The polylines of -ex5 lie over the top face.
        top = next(p for p in root.iter(SVG + "path") if p.get("id") == "S%d" % (self.top[0] + 1))
        box = points_box(top.get("d"))
        drawn = [p for p in root.find(SVG + "g[@id='polylines']").iter(SVG + "path")]
        self.assertEqual(len(drawn), len([n for c in self.top[1]["contours"] for n in c]))
        for p in drawn:
            x0, y0, x1, y1 = points_box(p.get("d"))
            # Two units above the face: up on the picture, within the face's
            # width.
            self.assertGreaterEqual(x0, box[0] - 1)
            self.assertLessEqual(x1, box[2] + 1)
            self.assertGreaterEqual(y0, box[1] - 30)
            self.assertLessEqual(y1, box[3])


def points_box(d):
    numbers = [float(v) for v in re.findall(r"-?\d+(?:\.\d+)?", d)]
    xs, ys = numbers[0::2], numbers[1::2]
    return min(xs), min(ys), max(xs), max(ys)


class SinkHole(unittest.TestCase):
    """A part whose tolerance (0.339) is far coarser than its hole: the
    sample's -ex2 shows the hole's true diameter, which no rounding to the
    tolerance has touched."""

    SINK = "/usr/share/opencascade/data/occ/MODERN_Sink_1.brep"

    def test_ex2_shows_the_full_diameter(self):
        if not os.path.isfile(self.SINK):
            self.skipTest("the samples of occt-misc are not installed")
        done = host("--model", self.SINK, "--dump-model")
        self.assertEqual(done.returncode, 0, done.stderr)
        m = json.loads(done.stdout)
        holes = {"F%d" % (i + 1) for i, f in enumerate(m["features"]) if f["type"] == 911}
        rims = [name for s in m["surfaces"] if s["feature"] in holes for c in s["contours"] for name in c
                if m["edges"][int(name[1:]) - 1]["curve"] == "circle"]
        self.assertTrue(rims, "the hole has a rim")
        work = os.path.join(WORK, "sink_hole")
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        script = os.path.join(work, "sink.session")
        with open(script, "w") as f:
            f.write("menubar sample\nchoose -ex2\npick %s\nchoose QUIT\n" % rims[0])
        session = host("--model", self.SINK, "--base-dir", BASE, "--script", script, PLUGIN, cwd=work)
        self.assertEqual(session.returncode, 0, session.stderr + session.stdout)
        self.assertIn("message: Diameter: 3.826323\n", session.stdout)


class PartsTheHostCannotUse(unittest.TestCase):
    def check_refused(self, path, says):
        done = host("--model", path, PLUGIN)
        self.assertEqual(done.returncode, 4, done.stderr)
        lines = done.stderr.splitlines()
        self.assertEqual(len(lines), 1, done.stderr)
        self.assertTrue(lines[0].startswith("tevhost: %s: " % path), lines[0])
        self.assertIn(says, lines[0])
        self.assertNotIn("start-up", done.stdout)

    def test_not_a_part(self):
        path = os.path.join(WORK, "not_a_part.step")
        with open(path, "w") as f:
            f.write("ISO-10303-22;\nthis is no part\n")
        self.check_refused(path, "not a STEP, IGES or BREP file")

    def test_a_part_without_solids(self):
        self.check_refused(os.path.join(PARTS, "open_box.step"), "holds no solids")


if __name__ == "__main__":
    *RUN, TEVHOST, PLUGIN, BASE, PARTS, WORK = sys.argv[1:]
    os.makedirs(WORK, exist_ok=True)
    unittest.main(argv=[sys.argv[0], "-v"])
