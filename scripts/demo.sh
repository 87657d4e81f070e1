#!/usr/bin/env bash
# The main job: builds the test host and the sample plug-in for i386 and
# runs the plug-in in the host on the built-in demo part through every
# button of its menu (sample/demo.session; the inactive buttons by direct
# invocation). What it leaves is in demo/:
#   transcript.txt  the session's transcript (messages, highlights, drawings)
#   demo.dxf        the drawing the plug-in wrote
#   demo.log        the tessellation points the plug-in logged
#   model.svg       the host's picture of the part with highlights and drawings
#   demo.png        demo.dxf rendered by an independent reader (ezdxf)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

build=build/i386
# The build shows its progress when it has work to do (the first run takes
# minutes); with nothing to do it says nothing.
if [ ! -f "$build/CMakeCache.txt" ]; then cmake --preset i386; fi
cmake --build --preset i386 -j 2 --target tevhost sample | { grep --line-buffered -v -E '^\[ *[0-9]+%\] Built target ' || true; }

# The test host, run under qemu-i386 where the kernel cannot run 32-bit
# programs.
host=(env "TEVHOST=$PWD/$build/host/tevhost" bash "$PWD/cmake/tevhost-run")

mkdir -p demo
# A fresh start: demo.log grows with every run of the session.
rm -f demo/demo.dxf demo/demo.log demo/model.svg demo/demo.png
status=0
(cd demo && "${host[@]}" --base-dir ../sample --script ../sample/demo.session \
  --svg model.svg "../$build/sample/sample.so") >demo/transcript.txt || status=$?
cat demo/transcript.txt
if [ "$status" -ne 0 ]; then
  echo "demo: the host ended with status $status" >&2
  exit "$status"
fi
/usr/bin/python3 sample/render_dxf.py demo/demo.dxf demo/demo.png
echo "demo: transcript in demo/transcript.txt; demo/demo.dxf, demo/demo.log, demo/model.svg, demo/demo.png"
