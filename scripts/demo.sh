#!/usr/bin/env bash
# The main job: builds the sample plug-in and the test host for i386 and
# runs the plug-in in the host. What it leaves is in demo/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

cmake --preset i386 >/dev/null
cmake --build --preset i386 -j "$(nproc)" >/dev/null
echo "demo: the host and the sample plug-in are built; nothing more to show yet"
