#!/usr/bin/env python3
"""The scaling rows of scripts/bench.sh, as Markdown tables.

- The sample's -ex3 (the edges of a picked surface to demo.dxf, the file
  opened again for every edge) on a plane surface of 1,000, 10,000 and
  100,000 line edges in one contour, per edge; beside it the same text
  written with the file held open (write_held_open).
- The test host's start-up (the sample plug-in, a session that only opens
  and quits its menu), and the load of a 10,000-edge model on top of it.

Each time is the best of the rounds. -ex3 is timed as the difference
between a session that runs it (several times over, for the smaller
models) and the same session without it, on the same model, so that
start-up and the model's load drop out.
"""

import argparse
import json
import math
import os
import subprocess
import sys
import tempfile
import time


def polygon_model(edges):
    """A plane face whose one contour is a polygon of that many line edges
    (docs/host-models.md)."""
    points = [(100.0 * math.cos(2 * math.pi * i / edges), 100.0 * math.sin(2 * math.pi * i / edges), 0.0)
              for i in range(edges)]
    return {
        "format": "tevhost-model",
        "version": 1,
        "name": f"polygon of {edges} edges",
        "features": [{"type": 917, "label": "plate"}],
        "edges": [{"curve": "line", "from": list(points[i]), "to": list(points[(i + 1) % edges])}
                  for i in range(edges)],
        "surfaces": [{"feature": "F1", "kind": "plane", "origin": [0, 0, 0], "normal": [0, 0, 1],
                      "contours": [[f"E{i + 1}" for i in range(edges)]], "label": "face"}],
    }


# Runs of -ex3 in one session, by the number of edges: enough that their
# time stands well above the jitter of a start-up.
EX3_RUNS = {1000: 20, 10000: 4, 100000: 1}

SESSIONS = {
    "empty": "",
    "menu": "menubar sample\nchoose QUIT\n",
}
for runs in set(EX3_RUNS.values()):
    SESSIONS[f"ex3x{runs}"] = "menubar sample\n" + "choose -ex3\npick S1\n" * runs + "choose QUIT\n"


class Bench:
    def __init__(self, args, work):
        self.runner = args.runner.split() if args.runner else []
        self.host = os.path.abspath(args.host)
        self.plugin = os.path.abspath(args.plugin)
        self.base_dir = os.path.abspath(args.base_dir)
        self.held_open = os.path.abspath(args.held_open)
        self.rounds = args.rounds
        self.work = work
        for name, text in SESSIONS.items():
            with open(os.path.join(work, f"{name}.session"), "w") as f:
                f.write(text)

    def best(self, command):
        """Best wall time of the rounds of a command run in the work folder."""
        best = None
        for _ in range(self.rounds):
            start = time.perf_counter()
            done = subprocess.run(self.runner + command, cwd=self.work, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE, text=True)
            took = time.perf_counter() - start
            if done.returncode != 0:
                sys.exit(f"scaling: {' '.join(command)} failed ({done.returncode}): {done.stderr.strip()}")
            best = took if best is None else min(best, took)
        return best

    def host_run(self, session, model=None):
        command = [self.host, "--base-dir", self.base_dir, "--script", f"{session}.session"]
        if model is not None:
            command += ["--model", model]
        return self.best(command + [self.plugin])

    def model(self, edges):
        path = os.path.join(self.work, f"polygon{edges}.json")
        if not os.path.exists(path):
            with open(path, "w") as f:
                json.dump(polygon_model(edges), f)
        return path

    def ex3_per_edge(self, edges):
        model = self.model(edges)
        runs = EX3_RUNS[edges]
        with_ex3 = self.host_run(f"ex3x{runs}", model)
        without = self.host_run("menu", model)
        drawing = os.path.join(self.work, "demo.dxf")
        done = subprocess.run(self.runner + [self.held_open, drawing, os.path.join(self.work, "held.dxf"),
                                             str(self.rounds)], capture_output=True, text=True, check=True)
        records, seconds = done.stdout.split()
        if int(records) != edges:
            sys.exit(f"scaling: demo.dxf holds {records} records, not {edges}")
        return (with_ex3 - without) / (runs * edges), float(seconds) / edges


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--host", required=True)
    ap.add_argument("--plugin", required=True)
    ap.add_argument("--base-dir", required=True)
    ap.add_argument("--held-open", required=True)
    ap.add_argument("--runner", default="", help="what runs an i386 program (qemu-i386), if anything")
    ap.add_argument("--rounds", type=int, default=3)
    args = ap.parse_args()

    with tempfile.TemporaryDirectory(prefix="tevbench.") as work:
        bench = Bench(args, work)
        rows = {edges: bench.ex3_per_edge(edges) for edges in (1000, 10000, 100000)}
        start_up = bench.host_run("empty")
        load = bench.host_run("empty", bench.model(10000)) - start_up

    def us(seconds):
        return f"{seconds * 1e6:.1f} µs"

    print("| per edge | 1,000 edges | 10,000 edges | 100,000 edges |")
    print("|---|---|---|---|")
    print("| -ex3, the file opened again for every edge | " + " | ".join(us(rows[e][0]) for e in rows) + " |")
    print("| the same text written with the file held open | " + " | ".join(us(rows[e][1]) for e in rows) + " |")
    print()
    print("| test host | time |")
    print("|---|---|")
    print(f"| start-up with the sample plug-in (an empty session) | {start_up * 1e3:.1f} ms |")
    print(f"| loading a model of 10,000 edges, on top of that | {load * 1e3:.1f} ms |")


if __name__ == "__main__":
    main()
