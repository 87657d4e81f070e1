"""Reads a drawing of the sample's DXF writer back with an independent
reader and checks what it finds.

usage: dxf_readback.py WRITER-COMMAND...   (the writer gets the output path)
"""
import math
import os
import subprocess
import sys
import tempfile

import ezdxf
from ezdxf import recover


def close(a, b, tol=1e-6):
    return math.isclose(a, b, rel_tol=1e-12, abs_tol=tol)


def main():
    failures = []

    def check(cond, what):
        if not cond:
            failures.append(what)

    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "demo.dxf")
        subprocess.run(sys.argv[1:] + [path], check=True)

        # Strict reading first: the file must be well formed as it stands.
        doc = ezdxf.readfile(path)
        auditor = doc.audit()
        check(not auditor.has_errors, "audit errors: %s" % [str(e.message) for e in auditor.errors])
        # The recovering reader must not have anything to mend either.
        _, rec_auditor = recover.readfile(path)
        check(not rec_auditor.has_errors, "recover audit errors")

        # The reader adds a "Defpoints" layer of its own to every drawing.
        ours = [layer for layer in doc.layers if layer.dxf.name != "Defpoints"]
        layers = sorted(layer.dxf.name for layer in ours)
        check(layers == ["0", "1"], "layers %s" % layers)
        for layer in ours:
            check(layer.dxf.color == 7, "layer %s colour %s" % (layer.dxf.name, layer.dxf.color))
            check(layer.dxf.linetype.upper() == "CONTINUOUS", "layer %s linetype" % layer.dxf.name)
        ltypes = {lt.dxf.name.upper() for lt in doc.linetypes}
        for name in ("CONTINUOUS", "DASHED", "HIDDEN", "CENTER", "PHANTOM", "DOT"):
            check(name in ltypes, "line type %s missing (have %s)" % (name, sorted(ltypes)))

        msp = doc.modelspace()
        lines = list(msp.query("LINE"))
        arcs = list(msp.query("ARC"))
        check(len(msp) == len(lines) + len(arcs), "other entities: %s" % [e.dxftype() for e in msp])
        check(len(lines) == 5, "%d lines" % len(lines))
        check(len(arcs) == 3, "%d arcs" % len(arcs))

        square = [(0, 0), (10, 0), (10, 10), (0, 10)]
        for i, line in enumerate(lines[:4]):
            s, e = line.dxf.start, line.dxf.end
            a, b = square[i], square[(i + 1) % 4]
            check(close(s.x, a[0]) and close(s.y, a[1]) and s.z == 0, "line %d start %s" % (i, s))
            check(close(e.x, b[0]) and close(e.y, b[1]) and e.z == 0, "line %d end %s" % (i, e))
            check(line.dxf.layer == "1", "line %d layer %s" % (i, line.dxf.layer))
            check(line.dxf.linetype.upper() == "CONTINUOUS", "line %d linetype" % i)
        if len(lines) == 5:
            far = lines[4]
            check(far.dxf.start.x == -1e300 and far.dxf.end.x == 1e300, "far line %s %s" % (far.dxf.start, far.dxf.end))
            check(far.dxf.start.y == 0.5 and far.dxf.end.y == -0.25, "far line y")

        expected_arcs = [
            ((0, 0), 2, 0, 90),
            ((0, 0), 2, 90, 0),
            ((20, 5), 5, 270, math.degrees(2 * math.pi - 0.5)),
        ]
        for i, (arc, (centre, radius, start, end)) in enumerate(zip(arcs, expected_arcs)):
            c = arc.dxf.center
            check(close(c.x, centre[0]) and close(c.y, centre[1]) and c.z == 0, "arc %d centre %s" % (i, c))
            check(close(arc.dxf.radius, radius), "arc %d radius %s" % (i, arc.dxf.radius))
            check(close(arc.dxf.start_angle, start, 1e-5), "arc %d start %s" % (i, arc.dxf.start_angle))
            check(close(arc.dxf.end_angle, end, 1e-5), "arc %d end %s" % (i, arc.dxf.end_angle))
            check(arc.dxf.layer == "0", "arc %d layer %s" % (i, arc.dxf.layer))
        if len(arcs) >= 2:
            # The two arcs between (2, 0) and (0, 2): a quarter and three quarters.
            spans = [(a.dxf.end_angle - a.dxf.start_angle) % 360 for a in arcs[:2]]
            check(close(spans[0], 90, 1e-5) and close(spans[1], 270, 1e-5), "arc spans %s" % spans)
            for arc in arcs[:2]:
                s, e = arc.start_point, arc.end_point
                ends = sorted([(round(s.x, 6), round(s.y, 6)), (round(e.x, 6), round(e.y, 6))])
                check(ends == [(0.0, 2.0), (2.0, 0.0)], "arc ends %s" % ends)

    for f in failures:
        print("FAIL:", f)
    print("read back with ezdxf %s: %s" % (ezdxf.__version__, "failed" if failures else "ok"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
