"""Tests of the part converter (tevhost-import): it runs on parts made for
the tests, on the kernel's packaged samples and on broken files, and its
model files are read back and checked (model_check.py).

Run as: test_import.py CONVERTER [unittest arguments]"""

import collections
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import model_check as mc

HERE = os.path.dirname(os.path.abspath(__file__))
PARTS = os.path.join(HERE, "parts")
SAMPLES = "/usr/share/opencascade/data"
CONVERTER = None  # set from the command line


def run(*args, cwd=None):
    return subprocess.run([CONVERTER, *args], capture_output=True, cwd=cwd, timeout=120)


def convert(path):
    """The model file of a part, and what the converter said on stderr."""
    done = run("--quiet", path)
    if done.returncode != 0:
        raise AssertionError("%s: exit %d: %s" % (path, done.returncode, done.stderr.decode()))
    return json.loads(done.stdout), done.stderr.decode()


def kinds(model):
    """Surface kinds, inner ones marked: {"cylinder": 1, "cylinder in": 2}."""
    return dict(collections.Counter(s["kind"] + (" in" if s.get("inward") else "") for s in model["surfaces"]))


def curves(model):
    return dict(collections.Counter(e["curve"] for e in model["edges"]))


def features(model):
    return [(f["type"], f["label"]) for f in model["features"]]


def surfaces_of_feature(model, label):
    index = [f["label"] for f in model["features"]].index(label)
    return [s for s in model["surfaces"] if mc.name_index(s["feature"]) == index]


def rim_radii(model, surface):
    """Radii of the circles and arcs that bound a surface."""
    radii = set()
    for contour in surface["contours"]:
        for name in contour:
            e = model["edges"][mc.name_index(name)]
            if e["curve"] == "circle":
                radii.add(round(e["radius"], 6))
            elif e["curve"] == "arc":
                radii.add(round(float(mc.np.linalg.norm(mc.np.subtract(e["from"], e["center"]))), 6))
    return radii


def drill_tip(radius):
    return radius / math.tan(math.radians(59))


# What each part made for the tests must come out as. Volumes are those of
# the solids; the meshes' volume is within 1% of them.
OWN_PARTS = {
    "plate.step": dict(
        units="mm",
        features=[(917, "solid 1"), (911, "hole 1"), (911, "hole 2")],
        kinds={"plane": 8, "cylinder in": 3, "cone in": 1},
        holes=[[("cylinder", 4)], [("cone", 3), ("cylinder", 3)]],
        volume=60 * 40 * 10 - 20 * 40 * 4 + 40 * (9 - math.pi * 9 / 4) - math.pi * 16 * 10
        - math.pi * 9 * 6 - math.pi * 9 * drill_tip(3) / 3),
    "knob.brep": dict(
        units=None,
        features=[(917, "solid 1"), (911, "hole 1")],
        kinds={"plane": 3, "cylinder": 1, "cylinder in": 1, "cone in": 1, "sphere": 1, "sphere in": 1,
               "torus": 1, "bspline": 1},
        holes=[[("cone", 1.5), ("cylinder", 1.5)]],
        volume=None),
    "bracket.igs": dict(
        units="mm",
        features=[(917, "solid 1"), (911, "hole 1"), (911, "hole 2")],
        kinds={"plane": 8, "cylinder in": 3},
        holes=[[("cylinder", 3)], [("cylinder", 3)]],
        volume=40 * 30 * 5 + 5 * 30 * 25 + 30 * (16 - 4 * math.pi) - 2 * math.pi * 9 * 5),
    # The same bracket as loose faces: sewn into a solid; its round faces
    # come as B-splines, which make no holes.
    "bracket_faces.igs": dict(
        units="mm",
        features=[(917, "solid 1")],
        kinds={"plane": 8, "bspline": 3},
        holes=[],
        volume=40 * 30 * 5 + 5 * 30 * 25 + 30 * (16 - 4 * math.pi) - 2 * math.pi * 9 * 5),
    # A face inside the box's material: left out.
    "walled_box.brep": dict(
        units=None,
        features=[(917, "solid 1")],
        kinds={"plane": 6},
        holes=[],
        volume=1000),
    "touching.brep": dict(
        units=None,
        features=[(917, "solid 1"), (917, "solid 2")],
        kinds={"plane": 12},
        holes=[],
        volume=2000),
    # A rod whose side lies on a cylinder of radius 0: its ends are left.
    "needle.brep": dict(
        units=None,
        features=[(917, "solid 1")],
        kinds={"plane": 2},
        holes=[],
        volume=None),
}

# The same knob, as binary BREP.
OWN_PARTS["knob.bbrep"] = OWN_PARTS["knob.brep"]


class OwnParts(unittest.TestCase):
    """The parts under parts/, made by make_test_parts."""

    def test_parts_come_out_whole(self):
        for name, want in OWN_PARTS.items():
            with self.subTest(part=name):
                model, _ = convert(os.path.join(PARTS, name))
                self.assertEqual(mc.problems(model), [])
                self.assertEqual(model.get("units"), want["units"])
                self.assertEqual(model["source"], os.path.join(PARTS, name))
                self.assertEqual(features(model), want["features"])
                self.assertEqual(kinds(model), want["kinds"])
                self.assertEqual(mc.holes(model), want["holes"])
                if want["volume"]:
                    self.assertAlmostEqual(mc.signed_volume(model) / want["volume"], 1, delta=0.01)

    def test_rounds_are_not_holes(self):
        # A concave round is an inner cylinder that turns a quarter of the
        # way round its axis: it stays with the solid.
        for name, radius in (("plate.step", 3), ("bracket.igs", 4)):
            with self.subTest(part=name):
                model, _ = convert(os.path.join(PARTS, name))
                rounds = [s for s in surfaces_of_feature(model, "solid 1") if s["kind"] == "cylinder"]
                self.assertEqual([(s["radius"], s["inward"]) for s in rounds], [(radius, True)])

    def test_hole_rims_give_the_diameter(self):
        # What "-ex2" shows on a rim: the through hole's rims are circles
        # of radius 4, the drilled hole's wall meets its tip on a radius 3.
        model, _ = convert(os.path.join(PARTS, "plate.step"))
        through, drilled = surfaces_of_feature(model, "hole 1"), surfaces_of_feature(model, "hole 2")
        self.assertEqual(rim_radii(model, through[0]), {4})
        wall = [s for s in drilled if s["kind"] == "cylinder"][0]
        self.assertEqual(rim_radii(model, wall), {3})
        # One contour round the wall: a rim, the seam up, the other rim, the
        # seam down.
        contour, = through[0]["contours"]
        self.assertEqual([model["edges"][mc.name_index(e)]["curve"] for e in contour],
                         ["circle", "line", "circle", "line"])
        self.assertEqual(contour[1], contour[3])

    def test_curved_kinds_and_their_sides(self):
        model, _ = convert(os.path.join(PARTS, "knob.brep"))
        by_kind = collections.defaultdict(list)
        for s in model["surfaces"]:
            by_kind[s["kind"]].append(s)
        # The dome bulges out, the dimple in it is a cavity.
        self.assertEqual(sorted((s["radius"], s["inward"]) for s in by_kind["sphere"]), [(3, True), (8, False)])
        torus, = by_kind["torus"]
        self.assertEqual((torus["major_radius"], torus["minor_radius"], torus["inward"]), (17, 3, False))
        cone, = by_kind["cone"]
        self.assertAlmostEqual(abs(cone["half_angle"]), math.atan(3 / 3))
        # The loft down to the ellipse: a B-spline face bounded by it.
        ellipse, = [e for e in model["edges"] if e["curve"] == "ellipse"]
        self.assertEqual((ellipse["major_radius"], ellipse["minor_radius"]), (14, 10))
        self.assertAlmostEqual(ellipse["end_angle"] - ellipse["start_angle"], 2 * math.pi)

    def test_plane_normals_point_away_from_the_box(self):
        model, _ = convert(os.path.join(PARTS, "touching.brep"))
        for s in model["surfaces"]:
            pts = mc.np.asarray(s["mesh"]["points"], float)
            # Each box's centre: the other box's faces lie beyond 10.
            centre = mc.np.array([5, 5, 5]) if pts[:, 0].max() <= 10 and pts[:, 1].max() <= 10 \
                else mc.np.array([15, 15, 5])
            self.assertGreater(mc.np.dot(pts.mean(axis=0) - centre, s["normal"]), 0)

    def test_an_edge_on_four_faces_is_written_twice(self):
        model, err = convert(os.path.join(PARTS, "touching.brep"))
        self.assertEqual(len(model["edges"]), 24)  # 12 + 12: the shared edge once for each box
        self.assertIn("note: 1 edges on more than two faces", err)

    def test_a_face_inside_the_material_is_left_out(self):
        _, err = convert(os.path.join(PARTS, "walled_box.brep"))
        self.assertIn("note: 1 faces inside a solid's material left out", err)

    def test_a_face_the_host_cannot_take_is_left_out_with_a_note(self):
        done = run("--quiet", os.path.join(PARTS, "needle.brep"))
        self.assertEqual(done.returncode, 0)
        self.assertIn(b"note: 1 faces the host cannot take left out (the first: a cylinder of radius 0)",
                      done.stderr)
        radii = [s.get("radius") for s in json.loads(done.stdout)["surfaces"]]
        self.assertNotIn(0, radii)

    def test_a_clean_part_has_nothing_to_say(self):
        # No notes, and none of the kernel's chatter.
        done = run("--quiet", os.path.join(PARTS, "plate.step"))
        self.assertEqual((done.returncode, done.stderr), (0, b""))


class Samples(unittest.TestCase):
    """The kernel's packaged samples (Debian's occt-misc)."""

    def setUp(self):
        if not os.path.isdir(SAMPLES):
            self.skipTest("the samples of occt-misc are not installed")

    def test_screw_step(self):
        model, _ = convert(os.path.join(SAMPLES, "step", "screw.step"))
        self.assertEqual(mc.problems(model), [])
        self.assertEqual(kinds(model), {"plane": 4, "torus": 3, "cone": 2, "cylinder": 1})
        self.assertEqual(features(model), [(917, "solid 1")])

    def test_linkrods_step_has_holes(self):
        model, _ = convert(os.path.join(SAMPLES, "step", "linkrods.step"))
        self.assertEqual(mc.problems(model), [])
        self.assertEqual(len(mc.holes(model)), 2)

    def test_hammer_iges_is_sewn_into_a_solid(self):
        # Loose faces with gaps up to the file's tolerance: sewn, closed, a solid.
        model, _ = convert(os.path.join(SAMPLES, "iges", "hammer.iges"))
        self.assertEqual(mc.problems(model), [])
        self.assertEqual(features(model), [(917, "solid 1")])

    def test_a_solid_without_faces_is_left_out(self):
        # One of the shaft's solids holds no face: no feature without
        # surfaces, and a line saying so; the solids are numbered on.
        model, said = convert(os.path.join(SAMPLES, "occ", "Axis_of_bearing.brep"))
        self.assertEqual(mc.problems(model), [])
        self.assertIn("note: 1 solids without faces of their own left out", said)
        solids = [label for kind, label in features(model) if kind == 917]
        self.assertEqual(solids, ["solid %d" % (i + 1) for i in range(len(solids))])
        owned = collections.Counter(mc.name_index(s["feature"]) for s in model["surfaces"])
        self.assertTrue(all(owned[i] > 0 for i in range(len(model["features"]))))

    def test_bearing_iges_closes_nothing(self):
        # The bearing's surfaces leave its bottom open: no solid.
        done = run(os.path.join(SAMPLES, "iges", "bearing.iges"))
        self.assertEqual(done.returncode, 4)
        self.assertIn(b"bearing.iges: holds no solids: its 213 faces close no volume", done.stderr)


STEP_HEAD = (b"ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
             b"FILE_NAME('a','2020-01-01T00:00:00',(''),(''),'','','');\n"
             b"FILE_SCHEMA(('AUTOMOTIVE_DESIGN'));\nENDSEC;\n")


def part_bytes(name, length=None):
    with open(os.path.join(PARTS, name), "rb") as f:
        data = f.read()
    return data if length is None else data[:length]


class BadFiles(unittest.TestCase):
    """Files that are no part: one line naming the file, an exit status,
    nothing on standard output."""

    CASES = [
        # name, content (None: no such file), status, what the line says
        ("missing.step", None, 2, "No such file or directory"),
        ("empty.step", b"", 3, "the file is empty"),
        ("words.step", b"a part, honestly\n", 3, "not a STEP, IGES or BREP file (by its content)"),
        ("part.json", b'{"format": "tevhost-model"}\n', 3, "not a STEP, IGES or BREP file"),
        ("broken.step", STEP_HEAD + b"DATA;\n#1=FOO(\n", 3, "not a valid STEP file"),
        ("cut.step", part_bytes("plate.step", 3000), 3, "not a valid STEP file"),
        ("nothing.step", STEP_HEAD + b"DATA;\nENDSEC;\nEND-ISO-10303-21;\n", 4, "holds no shapes"),
        ("cut.igs", part_bytes("bracket.igs", 20000), 3, "not a valid IGES file: it ends before"),
        ("cut.brep", part_bytes("knob.brep", 3000), 3, "not a valid BREP file"),
        ("bad.bbrep", b"\nOpen CASCADE Topology V4, (c) Open Cascade\nLocations 0\nxx", 3,
         "not a valid binary BREP file"),
        # Binary BREP cut short: its reader stops at the end (no watch needed).
        ("cut_half.bbrep", part_bytes("knob.bbrep", 4090), 3, "not a valid binary BREP file"),
        ("cut_end.bbrep", part_bytes("knob.bbrep", 8100), 3, "not a valid binary BREP file"),
        ("open_box.step", part_bytes("open_box.step"), 4,
         "holds no solids: its 5 faces close no volume"),
    ]

    def test_bad_files(self):
        with tempfile.TemporaryDirectory() as tmp:
            for name, content, status, says in self.CASES:
                with self.subTest(file=name):
                    path = os.path.join(tmp, name)
                    if content is not None:
                        with open(path, "wb") as f:
                            f.write(content)
                    done = run("--quiet", path)
                    self.assertEqual(done.returncode, status)
                    self.assertEqual(done.stdout, b"")
                    line = done.stderr.decode()
                    self.assertTrue(line.startswith("tevhost-import: %s: " % path), line)
                    self.assertIn(says, line)
                    self.assertEqual(line.count("\n"), 1, line)

    def test_a_brep_file_cut_short_ends_with_a_line(self):
        # Cut at these points, the kernel's reader meets the end of the file
        # and then goes round a loop for ever; before and after, it fails
        # on its own. Either way: status 3, one line, no model.
        data = part_bytes("knob.brep")
        cuts = [6772] + [len(data) * percent // 100 for percent in (10, 55, 70, 85, 90, 95)]
        with tempfile.TemporaryDirectory() as tmp:
            runs = []
            for cut in cuts:
                path = os.path.join(tmp, "cut_%d.brep" % cut)
                with open(path, "wb") as f:
                    f.write(data[:cut])
                runs.append((cut, path, subprocess.Popen([CONVERTER, "--quiet", path], stdout=subprocess.PIPE,
                                                         stderr=subprocess.PIPE)))
            for cut, path, p in runs:
                with self.subTest(bytes=cut):
                    out, err = p.communicate(timeout=60)
                    self.assertEqual((p.returncode, out), (3, b""))
                    line = err.decode()
                    self.assertTrue(line.startswith("tevhost-import: %s: not a valid BREP file: " % path), line)
                    self.assertEqual(line.count("\n"), 1, line)

    def test_broken_references_are_told_in_words_about_the_file(self):
        # A shape that names one the file does not hold: the kernel's own
        # words ("NCollection_IndexedMap::FindKey") say nothing to a user.
        text = part_bytes("knob.brep").decode()
        broken = text.rstrip("\n").rsplit("\n", 1)[0] + "\n+999 0\n"
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "broken.brep")
            with open(path, "w") as f:
                f.write(broken)
            done = run("--quiet", path)
            self.assertEqual(done.returncode, 3)
            self.assertIn(b"not a valid BREP file: an item in it refers to one it does not hold", done.stderr)
            self.assertNotIn(b"NCollection", done.stderr)

    def test_a_directory(self):
        done = run(PARTS)
        self.assertEqual(done.returncode, 2)
        self.assertIn(b"is a directory", done.stderr)

    def test_content_decides_not_the_name(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "really_a_step.igs")
            shutil.copy(os.path.join(PARTS, "plate.step"), path)
            model, _ = convert(path)
            self.assertEqual(features(model), OWN_PARTS["plate.step"]["features"])


class CommandLine(unittest.TestCase):

    def test_output_file(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "plate.json")
            done = run("-o", out, os.path.join(PARTS, "plate.step"))
            self.assertEqual((done.returncode, done.stdout), (0, b""))
            with open(out) as f:
                self.assertEqual(json.load(f)["name"], "plate")
            self.assertEqual(os.listdir(tmp), ["plate.json"])

    def test_a_failed_conversion_leaves_the_old_output(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "model.json")
            with open(out, "w") as f:
                f.write("earlier")
            bad = os.path.join(tmp, "bad.step")
            with open(bad, "wb") as f:
                f.write(b"nonsense")
            self.assertEqual(run("-o", out, bad).returncode, 3)
            with open(out) as f:
                self.assertEqual(f.read(), "earlier")
            self.assertEqual(sorted(os.listdir(tmp)), ["bad.step", "model.json"])

    def test_output_that_cannot_be_written(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "no", "such", "dir.json")
            done = run("-o", out, os.path.join(PARTS, "plate.step"))
            self.assertEqual(done.returncode, 5)
            self.assertIn(out.encode() + b": No such file or directory", done.stderr)
            self.assertEqual(os.listdir(tmp), [])

    def test_output_through_links_keeps_the_links(self):
        # The model lands in the file a link names (made when it is not
        # there yet); the links stay links.
        with tempfile.TemporaryDirectory() as tmp:
            plate = os.path.join(PARTS, "plate.step")
            for name, target in (("to_file", "model.json"), ("dangling", "new.json"),
                                 ("to_link", "to_file")):
                with self.subTest(link=name):
                    link = os.path.join(tmp, name)
                    os.symlink(target, link)
                    if target == "model.json":
                        with open(os.path.join(tmp, target), "w") as f:
                            f.write("earlier")
                    self.assertEqual(run("--quiet", "-o", link, plate).returncode, 0)
                    self.assertTrue(os.path.islink(link))
                    with open(link) as f:
                        self.assertEqual(json.load(f)["name"], "plate")
            self.assertEqual(sorted(os.listdir(tmp)), ["dangling", "model.json", "new.json", "to_file", "to_link"])

    def test_output_keeps_its_permissions_and_its_neighbours(self):
        # The file replaced keeps its mode; a user's file named like a
        # temporary one beside it is not touched.
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "plate.json")
            with open(out, "w") as f:
                f.write("earlier")
            os.chmod(out, 0o640)
            for neighbour in ("plate.json.part", ".plate.json.tmp"):
                with open(os.path.join(tmp, neighbour), "w") as f:
                    f.write("mine")
            self.assertEqual(run("--quiet", "-o", out, os.path.join(PARTS, "plate.step")).returncode, 0)
            self.assertEqual(os.stat(out).st_mode & 0o777, 0o640)
            for neighbour in ("plate.json.part", ".plate.json.tmp"):
                with open(os.path.join(tmp, neighbour)) as f:
                    self.assertEqual(f.read(), "mine")
            self.assertEqual(len(os.listdir(tmp)), 3)

    def test_a_loop_of_links_is_refused(self):
        with tempfile.TemporaryDirectory() as tmp:
            a, b = os.path.join(tmp, "a.json"), os.path.join(tmp, "b.json")
            os.symlink(b, a)
            os.symlink(a, b)
            done = run("--quiet", "-o", a, os.path.join(PARTS, "plate.step"))
            self.assertEqual(done.returncode, 5)
            self.assertIn(b"a.json: a loop of symbolic links", done.stderr)
            self.assertEqual(sorted(os.listdir(tmp)), ["a.json", "b.json"])

    def test_usage_errors(self):
        plate = os.path.join(PARTS, "plate.step")
        for args, says in [((), "no part file given"), (("--frob", plate), "unknown option --frob"),
                           ((plate, plate), "one part file at a time"),
                           (("--deflection", "abc", plate), "--deflection needs a number above 0"),
                           (("--deflection", "-1", plate), "--deflection needs a number above 0"),
                           ((plate, "-o"), "-o needs a value")]:
            with self.subTest(args=args):
                done = run(*args)
                self.assertEqual(done.returncode, 1)
                self.assertIn(says.encode(), done.stderr)
                self.assertIn(b"Usage: tevhost-import", done.stderr)

    def test_the_output_never_replaces_the_part(self):
        with tempfile.TemporaryDirectory() as tmp:
            part = os.path.join(tmp, "plate.step")
            shutil.copy(os.path.join(PARTS, "plate.step"), part)
            done = run("-o", os.path.join(tmp, ".", "plate.step"), part)
            self.assertEqual(done.returncode, 1)
            self.assertIn(b"would replace the part file", done.stderr)
            self.assertEqual(part_bytes("plate.step"), open(part, "rb").read())

    def test_help(self):
        done = run("--help")
        self.assertEqual(done.returncode, 0)
        self.assertIn(b"Exit status: 0 done", done.stdout)

    def test_a_file_name_that_is_not_utf8(self):
        # The model file stays valid JSON: the name's stray byte becomes U+FFFD.
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp.encode(), b"pl\xffte.step")
            shutil.copy(os.path.join(PARTS, "plate.step"), path)
            done = subprocess.run([CONVERTER, "--quiet", path], capture_output=True, timeout=120)
            self.assertEqual(done.returncode, 0)
            model = json.loads(done.stdout.decode("utf-8"))
            self.assertTrue(model["source"].endswith("pl\ufffdte.step"))
            self.assertEqual(model["name"], "pl\ufffdte")

    def test_finer_deflection_finer_mesh(self):
        plate = os.path.join(PARTS, "plate.step")
        coarse, _ = convert(plate)
        done = run("--deflection", "0.005", plate)
        fine = json.loads(done.stdout)
        count = lambda m: sum(len(s["mesh"]["triangles"]) for s in m["surfaces"])
        self.assertGreater(count(fine), 2 * count(coarse))
        self.assertEqual(mc.problems(fine), [])

    def test_stats(self):
        done = run("--stats", os.path.join(PARTS, "plate.step"))
        self.assertIn(b"12 surfaces, 29 edges, 1 solids, 2 holes", done.stderr)


if __name__ == "__main__":
    CONVERTER = sys.argv.pop(1)
    unittest.main()
