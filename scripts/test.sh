#!/usr/bin/env bash
# Builds and runs every test: the i386 build, the same build under
# AddressSanitizer and UndefinedBehaviorSanitizer, the checks of the
# 32-bit Windows DLL, and a bounded run of every fuzz target (fuzz).
# Give preset names to run only those.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(i386 i386-asan win32 fuzz)
jobs=$(nproc)

for preset in "${presets[@]}"; do
  echo "=== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
