#!/usr/bin/python3
"""Renders a DXF drawing (the sample's demo.dxf) to a PNG image with an
independent reader: ezdxf's drawing add-on over matplotlib.

usage: render_dxf.py DRAWING.dxf IMAGE.png

Exits non-zero, with a message, when the drawing cannot be read, fails the
reader's audit, or holds nothing to draw.
"""
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

import ezdxf  # noqa: E402
from ezdxf.addons.drawing import Frontend, RenderContext  # noqa: E402
from ezdxf.addons.drawing.matplotlib import MatplotlibBackend  # noqa: E402
from ezdxf.addons.drawing.properties import LayoutProperties  # noqa: E402


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    source, image = argv[1], argv[2]
    try:
        doc = ezdxf.readfile(source)
    except (IOError, ezdxf.DXFStructureError) as error:
        print("render_dxf: cannot read %s: %s" % (source, error), file=sys.stderr)
        return 1
    auditor = doc.audit()
    if auditor.has_errors:
        for e in auditor.errors:
            print("render_dxf: %s: %s" % (source, e.message), file=sys.stderr)
        return 1
    msp = doc.modelspace()
    counts = {}
    for entity in msp:
        counts[entity.dxftype()] = counts.get(entity.dxftype(), 0) + 1
    if not counts:
        print("render_dxf: %s holds no entities" % source, file=sys.stderr)
        return 1

    fig = plt.figure(figsize=(6, 6))
    ax = fig.add_axes([0, 0, 1, 1])
    ctx = RenderContext(doc)
    # White paper: colour 7 (both layers) is drawn black on it.
    paper = LayoutProperties.from_layout(msp)
    paper.set_colors("#ffffff")
    Frontend(ctx, MatplotlibBackend(ax)).draw_layout(msp, finalize=True, layout_properties=paper)
    fig.savefig(image, dpi=100, facecolor="#ffffff")
    plt.close(fig)
    print("render_dxf: %s -> %s (%s)" % (source, image,
          ", ".join("%d %s" % (n, t) for t, n in sorted(counts.items()))))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
