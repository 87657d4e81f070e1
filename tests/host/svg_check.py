#!/usr/bin/env python3
"""Runs the host with --svg and reads the picture with Python's own XML
parser: it must be well-formed SVG with a face for every surface and a
label for every pick name.

usage: svg_check.py [EMULATOR...] TEVHOST PLUGIN OUTPUT.svg
"""
import subprocess
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"


def main(argv):
    *run, tevhost, plugin, output = argv[1:]
    done = subprocess.run(run + [tevhost, "--svg", output, plugin], capture_output=True, text=True)
    if done.returncode != 0:
        print("svg_check: the host failed:", done.returncode, done.stderr, done.stdout)
        return 1
    root = ET.parse(output).getroot()
    if root.tag != SVG + "svg":
        print("svg_check: the root element is", root.tag)
        return 1
    faces = [p for p in root.iter(SVG + "path") if "face" in p.get("class", "")]
    labels = {word for t in root.iter(SVG + "text") for word in (t.text or "").split()}
    missing = [f"S{i}" for i in range(1, 11) if f"S{i}" not in labels]
    missing += [f"E{i}" for i in range(1, 26) if f"E{i}" not in labels]
    if len(faces) < 10 or missing:
        print("svg_check: faces", len(faces), "missing labels", missing)
        return 1
    print("svg_check: well-formed,", len(faces), "faces,", len(labels), "texts")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
