"""The converter on a large part: a plate with a grid of holes and slots
made by make_large_part (64 x 64 cells: 10,246 faces). Shows the time and
the size of the model file; checks that every hole was found and the model
holds together. No time limit: the figures are for reading.

Run as: large_part.py CONVERTER MAKE_LARGE_PART WORK_DIR [GRID]"""

import json
import os
import subprocess
import sys
import time

import model_check as mc

def main():
    converter, maker, work = sys.argv[1:4]
    grid = int(sys.argv[4]) if len(sys.argv) > 4 else 64
    os.makedirs(work, exist_ok=True)
    part = os.path.join(work, "large_plate.brep")
    model_file = os.path.join(work, "large_plate.json")
    subprocess.run([maker, part, str(grid)], check=True)

    start = time.monotonic()
    done = subprocess.run([converter, "--stats", "-o", model_file, part], capture_output=True, timeout=600)
    seconds = time.monotonic() - start
    sys.stderr.write(done.stderr.decode())
    if done.returncode != 0:
        print("large part: the converter failed with exit status %d" % done.returncode)
        return 1
    size = os.path.getsize(model_file)
    with open(model_file) as f:
        model = json.load(f)

    cells = grid * grid
    holes, slots = (cells + 1) // 2, cells // 2
    want_faces = 6 + holes + 4 * slots
    found = len(mc.holes(model))
    print("large part: %d faces, %d holes: converted in %.2f s, model file %.1f MB (%d bytes)"
          % (len(model["surfaces"]), found, seconds, size / 1e6, size))
    failures = []
    if len(model["surfaces"]) != want_faces:
        failures.append("%d surfaces, not %d" % (len(model["surfaces"]), want_faces))
    # The round holes are holes; the slots' half-round ends are not.
    if found != holes:
        failures.append("%d holes, not %d" % (found, holes))
    failures += mc.problems(model)[:20]
    for f in failures:
        print("large part: " + f)
    print("%d passed, %d failed" % (1 if not failures else 0, 1 if failures else 0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
