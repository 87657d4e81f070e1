#!/usr/bin/env bash
# The sample on a real part: builds the test host, the sample plug-in and
# the part converter, and runs the sample in the host on a STEP part (the
# converter's test plate: a through hole, a drilled blind hole with its
# cone tip, a step with a concave round), through -ex1 (its holes), -ex2 (a
# hole's rim: its diameter), -ex3 (the side the round ends in, to
# demo.dxf) and -ex5 (the top face's tessellation, drawn 2 above it).
# Another part: bash scripts/demo-part.sh PART.step (the session's names
# are those of the plate; see the picture and --dump-model for another
# part's). What it leaves is in demo-part/:
#   transcript.txt  the session's transcript
#   demo.dxf        the drawing the plug-in wrote; demo.png, rendered by ezdxf
#   demo.log        the tessellation points the plug-in logged
#   part.svg        the host's picture of the part with highlights and drawings
set -euo pipefail
cd "$(dirname "$0")/.."
part=$(realpath "${1:-tests/import/parts/plate.step}")
bash scripts/setup.sh

cmake --preset i386 >/dev/null
cmake --build --preset i386 -j 2 --target tevhost sample tevhost_import >/dev/null

build=build/i386
# The kernel may not run 32-bit programs; then they run under qemu-i386.
run=()
if ! "$build/host/tevhost" --help >/dev/null 2>&1; then run=(qemu-i386); fi

mkdir -p demo-part
rm -f demo-part/demo.dxf demo-part/demo.log demo-part/part.svg demo-part/demo.png
# The plate's names: E22 the rim of its through hole (a circle of radius
# 4), S1 its front side with the round's arc, S7 its top face.
cat >demo-part/part.session <<'SESSION'
menubar sample
choose -ex1          # highlight every hole
choose -ex2          # the diameter of a hole's rim
pick E22
choose -ex3          # the front side's lines and arc to demo.dxf
pick S1
invoke sample -ex5   # the top face's tessellation, drawn 2 above it
pick S7
choose QUIT
SESSION
status=0
(cd demo-part && "${run[@]}" "../$build/host/tevhost" --model "$part" --base-dir ../sample \
  --script part.session --svg part.svg "../$build/sample/sample.so") >demo-part/transcript.txt || status=$?
cat demo-part/transcript.txt
if [ "$status" -ne 0 ]; then
  echo "demo-part: the host ended with status $status" >&2
  exit "$status"
fi
/usr/bin/python3 sample/render_dxf.py demo-part/demo.dxf demo-part/demo.png
echo "demo-part: transcript in demo-part/transcript.txt; demo-part/demo.dxf, demo-part/demo.log," \
  "demo-part/part.svg, demo-part/demo.png"
