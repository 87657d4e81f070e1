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

cmake --preset i386 >/dev/null
cmake --build --preset i386 -j 2 --target tevhost sample >/dev/null

build=build/i386
# The kernel may not run 32-bit programs; then they run under qemu-i386.
run=()
if ! "$build/host/tevhost" --help >/dev/null 2>&1; then run=(qemu-i386); fi

mkdir -p demo
# A fresh start: demo.log grows with every run of the session.
rm -f demo/demo.dxf demo/demo.log demo/model.svg demo/demo.png
status=0
(cd demo && "${run[@]}" "../$build/host/tevhost" --base-dir ../sample --script ../sample/demo.session \
  --svg model.svg "../$build/sample/sample.so") >demo/transcript.txt || status=$?
cat demo/transcript.txt
if [ "$status" -ne 0 ]; then
  echo "demo: the host ended with status $status" >&2
  exit "$status"
fi
/usr/bin/python3 sample/render_dxf.py demo/demo.dxf demo/demo.png
echo "demo: transcript in demo/transcript.txt; demo/demo.dxf, demo/demo.log, demo/model.svg, demo/demo.png"
