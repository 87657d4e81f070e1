#!/usr/bin/env python3
"""Holds the host's picture against a depth buffer of its own: the model's
face meshes rasterised here at every picture unit in the picture's view,
the nearest face winning each pixel. Each face of the picture shows only
inside its clip region; a pixel of the part where the picture shows
another face than the nearest one (or a face where there is none) is
wrong. At most 1% of the part's pixels may be. No two labels may cover
each other.

Parts are model files, part files (converted with tevhost-import first)
or "demo" for the built-in demo part.

usage: picture_truth.py [EMULATOR...] TEVHOST CONVERTER WORK_DIR PART...
"""
import json
import math
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"
WIDTH, HEIGHT = 640, 540  # the model's part of the picture
MOST_WRONG = 0.01


def unit(v):
    n = math.sqrt(sum(c * c for c in v))
    return [c / n for c in v]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


# The picture's fixed view: d towards the viewer, r and u its right and up.
D = unit([0.6, -1.0, 0.9])
R = unit(cross([0, 0, 1], D))
U = cross(D, R)


def truth(model, scale, ox, oy):
    """The nearest face at each pixel centre: {(x, y): surface index}."""
    depth, face = {}, {}
    for index, surface in enumerate(model["surfaces"]):
        mesh = surface.get("mesh") or {}
        pts = [(ox + scale * dot(p, R), oy - scale * dot(p, U), dot(p, D)) for p in mesh.get("points", [])]
        for a, b, c in mesh.get("triangles", []):
            (x0, y0, d0), (x1, y1, d1), (x2, y2, d2) = pts[a], pts[b], pts[c]
            area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0)
            if area == 0:
                continue
            for py in range(max(0, math.ceil(min(y0, y1, y2) - 0.5)), min(HEIGHT, math.floor(max(y0, y1, y2) - 0.5) + 1)):
                for px in range(max(0, math.ceil(min(x0, x1, x2) - 0.5)), min(WIDTH, math.floor(max(x0, x1, x2) - 0.5) + 1)):
                    x, y = px + 0.5, py + 0.5
                    w0 = ((x2 - x1) * (y - y1) - (x - x1) * (y2 - y1)) / area
                    w1 = ((x0 - x2) * (y - y2) - (x - x2) * (y0 - y2)) / area
                    w2 = 1 - w0 - w1
                    if w0 < 0 or w1 < 0 or w2 < 0:
                        continue
                    dd = w0 * d0 + w1 * d1 + w2 * d2
                    if dd > depth.get((px, py), -1e300):
                        depth[(px, py)] = dd
                        face[(px, py)] = index
    return face


def loops_of(d):
    loops = []
    for part in d.split("M")[1:]:
        nums = [float(t) for t in re.split(r"[ LZ]+", part.strip()) if t]
        loops.append(list(zip(nums[0::2], nums[1::2])))
    return loops


def shown(root):
    """The face each pixel centre shows on the picture, by its clip region
    (nonzero fill): {(x, y): surface index}."""
    face = {}
    for clip in root.iter(SVG + "clipPath"):
        index = int(clip.get("id").rsplit("-S", 1)[1]) - 1
        rows = {}
        for loop in loops_of(clip.find(SVG + "path").get("d")):
            for (xa, ya), (xb, yb) in zip(loop, loop[1:] + loop[:1]):
                if ya == yb:
                    continue
                lo, hi = min(ya, yb), max(ya, yb)
                for py in range(max(0, math.ceil(lo - 0.5)), min(HEIGHT, math.ceil(hi - 0.5))):
                    y = py + 0.5
                    rows.setdefault(py, []).append((xa + (xb - xa) * (y - ya) / (yb - ya), 1 if yb > ya else -1))
        for py, crossings in rows.items():
            crossings.sort()
            winding = 0
            for k, (x, w) in enumerate(crossings):
                if winding != 0:
                    for px in range(max(0, math.ceil(crossings[k - 1][0] - 0.5)), min(WIDTH, math.ceil(x - 0.5))):
                        face[(px, py)] = index
                winding += w
    return face


def covering_labels(root):
    """Pairs of labels whose texts cover each other, by the boxes the texts
    take (9 units high, 5.8 units a character, centred)."""
    boxes = []
    for text in root.iter(SVG + "text"):
        if not (text.get("class") or "").startswith("label"):
            continue
        x, y, half = float(text.get("x")), float(text.get("y")), 2.9 * len(text.text)
        boxes.append((text.text, x - half, x + half, y - 7, y + 2))
    return [(a[0], b[0]) for i, a in enumerate(boxes) for b in boxes[i + 1:]
            if a[1] < b[2] and b[1] < a[2] and a[3] < b[4] and b[3] < a[4]]


def check(run, tevhost, converter, work, part):
    name = os.path.basename(part)
    model_file = os.path.join(work, name + ".json")
    svg_file = os.path.join(work, name + ".svg")
    args = []
    if part != "demo":
        if not os.path.exists(part):
            print("%s: not installed, skipped" % part)
            return None
        if part.endswith(".json"):
            model_file = part
        else:
            done = subprocess.run([converter, "--quiet", "-o", model_file, part], capture_output=True, text=True)
            if done.returncode != 0:
                return "%s: the converter failed: %s" % (name, done.stderr)
        args = ["--model", model_file]
    done = subprocess.run(run + [tevhost, *args, "--dump-model", "--svg", svg_file], capture_output=True,
                          text=True, timeout=600)
    if done.returncode != 0:
        return "%s: the host failed (%d): %s" % (name, done.returncode, done.stderr)
    model = json.loads(done.stdout)
    root = ET.parse(svg_file).getroot()
    faces = root.find(".//" + SVG + "g[@id='faces']")
    scale, ox, oy = (float(t) for t in faces.get("data-view").split())
    want, got = truth(model, scale, ox, oy), shown(root)
    wrong = sum(1 for p, f in want.items() if got.get(p) != f) + sum(1 for p in got if p not in want)
    share = wrong / max(1, len(want))
    print("%s: %d of %d pixels of the part wrong (%.2f%%)" % (name, wrong, len(want), 100 * share))
    if share > MOST_WRONG:
        return "%s: %.2f%% of the part's pixels show a face that is not the nearest" % (name, 100 * share)
    covering = covering_labels(root)
    if covering:
        return "%s: labels cover each other: %s" % (name, ", ".join("%s and %s" % pair for pair in covering))
    return None


def main(argv):
    args = argv[1:]
    # Everything before the host program is the emulator's command.
    at = next(i for i, a in enumerate(args) if os.path.basename(a) == "tevhost")
    run, (tevhost, converter, work), parts = args[:at], args[at:at + 3], args[at + 3:]
    os.makedirs(work, exist_ok=True)
    problems = [p for p in (check(run, tevhost, converter, work, part) for part in parts) if p]
    for p in problems:
        print("picture_truth:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
