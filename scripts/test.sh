#!/usr/bin/env bash
# Builds and runs every test: the i386 build, the same build under
# AddressSanitizer and UndefinedBehaviorSanitizer, the 32-bit Windows build
# (its checks, and under Wine its unit tests, its test host and the sample
# DLL), a bounded run of every fuzz target (fuzz), and the two builds held
# against each other (parity: the same sessions from sample.so and
# sample.dll). Give preset names to run only those.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(i386 i386-asan win32 fuzz parity)
jobs=$(nproc)
wine_check=(bash cmake/tevkit-wine --check)

run_preset() {
  local preset=$1
  if [ "$preset" = parity ]; then
    # Needs both builds and Wine (the win32 part has said why when there is
    # none).
    if ! "${wine_check[@]}" 2>/dev/null; then return; fi
    [ -f build/win32/CMakeCache.txt ] || cmake --preset win32 >/dev/null
    if ! grep -q '^TEVKIT_WIN32_HOST:BOOL=ON' build/win32/CMakeCache.txt; then
      echo "parity: left out: the win32 build has no test host (configure it with -DTEVKIT_WIN32_HOST=ON)"
      return
    fi
    for p in i386 win32; do
      [ -f "build/$p/CMakeCache.txt" ] || cmake --preset "$p" >/dev/null
      cmake --build --preset "$p" -j "$jobs" --target tevhost sample >/dev/null
    done
    cmake --build --preset i386 -j "$jobs" --target tevhost_import >/dev/null
    bash tests/parity/parity.sh . build/i386 build/win32 build/parity
    return
  fi
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  if [ "$preset" = win32 ]; then
    # The checks of the files always run; what runs under Wine only where
    # this machine runs 32-bit Windows programs (the check says why not).
    if ! "${wine_check[@]}"; then
      ctest --preset win32 -j "$jobs" -LE wine
      return
    fi
    ctest --preset win32 -j "$jobs"
    # The unit tests' own count, from their GoogleTest summaries.
    count=$(grep -ho '^\[  PASSED  \] [0-9]* test' build/win32/Testing/Temporary/LastTest.log |
            awk '{n += $4} END {print n + 0}')
    echo "win32: $count unit tests passed under Wine"
    return
  fi
  ctest --preset "$preset" -j "$jobs"
}

# Each preset with the time it took (CI's log shows where the time goes).
for preset in "${presets[@]}"; do
  echo "=== $preset"
  start=$SECONDS
  run_preset "$preset"
  echo "=== $preset: $((SECONDS - start)) s"
done
