#!/usr/bin/env bash
# The main job: builds the test host and the sample plug-in for i386 and
# runs the plug-in in the host. What it leaves is in demo/: the transcript
# of the session (transcript.txt).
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
status=0
(cd demo && "${run[@]}" "../$build/host/tevhost" --base-dir ../sample "../$build/sample/sample.so") \
  | tee demo/transcript.txt || status=$?
echo "demo: transcript in demo/transcript.txt"
exit "$status"
