"""The converter on large parts: plates with a grid of holes and slots made
by make_large_part, by default 32 x 32 cells (2,566 faces) as the baseline
and 64 x 64 (10,246 faces). Shows the times, their ratio and the size of
the model files; checks that every hole was found and that the largest
model holds together. No time limit: the figures are for reading.

Run as: large_part.py CONVERTER MAKE_LARGE_PART WORK_DIR [GRID,GRID...]"""

import json
import os
import subprocess
import sys
import time

import model_check as mc

def convert(converter, maker, work, grid):
    """Makes and converts a plate of grid x grid cells; returns its model,
    the seconds the conversion took and the model file's size."""
    part = os.path.join(work, "plate_%d.brep" % grid)
    model_file = os.path.join(work, "plate_%d.json" % grid)
    subprocess.run([maker, part, str(grid)], check=True)
    start = time.monotonic()
    done = subprocess.run([converter, "--stats", "-o", model_file, part], capture_output=True, timeout=600)
    seconds = time.monotonic() - start
    sys.stderr.write(done.stderr.decode())
    if done.returncode != 0:
        raise SystemExit("large part: the converter failed with exit status %d" % done.returncode)
    with open(model_file) as f:
        return json.load(f), seconds, os.path.getsize(model_file)


def main():
    converter, maker, work = sys.argv[1:4]
    grids = [int(g) for g in (sys.argv[4] if len(sys.argv) > 4 else "32,64").split(",")]
    os.makedirs(work, exist_ok=True)
    failures = []
    baseline = None
    for grid in grids:
        model, seconds, size = convert(converter, maker, work, grid)
        cells = grid * grid
        holes, slots = (cells + 1) // 2, cells // 2
        want_faces = 6 + holes + 4 * slots
        found = len(mc.holes(model))
        faces = len(model["surfaces"])
        ratio = ""
        if baseline:
            ratio = "; %.1f times the faces of the %d-face plate in %.1f times its time" % (
                faces / baseline[0], baseline[0], seconds / baseline[1])
        else:
            baseline = (faces, seconds)
        print("large part: %d faces, %d holes: converted in %.2f s, model file %.1f MB%s"
              % (faces, found, seconds, size / 1e6, ratio))
        if faces != want_faces:
            failures.append("%d surfaces, not %d" % (faces, want_faces))
        # The round holes are holes; the slots' half-round ends are not.
        if found != holes:
            failures.append("%d holes, not %d" % (found, holes))
    failures += mc.problems(model)[:20]  # the largest holds together
    for f in failures:
        print("large part: " + f)
    print("%d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
