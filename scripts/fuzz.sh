#!/usr/bin/env bash
# Fuzzes for longer than CI does: builds the fuzz preset (clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs each fuzz
# target for a given time, one after the other.
#
#   bash scripts/fuzz.sh [-t SECONDS] [TARGET...]
#
# -t    seconds per target (default 60)
# TARGET  fuzz target names, such as fuzz_format_bytes (default: all of them)
#
# Each target starts from its seeds (fuzz/corpus/<target>/) and what its
# earlier runs kept (build/fuzz/fuzz-work/<target>/corpus/). A failing
# input is left in build/fuzz/fuzz-work/<target>/artifacts/; one that fails
# on its own belongs in fuzz/corpus/<target>/ once the fault is mended.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
while getopts "t:" opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    *) echo "usage: $0 [-t SECONDS] [TARGET...]" >&2; exit 64 ;;
  esac
done
shift $((OPTIND - 1))
case $seconds in '' | *[!0-9]*) echo "$0: -t takes a number of seconds" >&2; exit 64 ;; esac

bash scripts/setup.sh
cmake --preset fuzz >/dev/null
if [ $# -gt 0 ]; then
  cmake --build --preset fuzz -j "$(nproc)" --target "$@"
  pattern="^($(IFS='|'; echo "$*"))\$"
else
  cmake --build --preset fuzz -j "$(nproc)"
  pattern='^fuzz_'
fi
TEV_FUZZ_SECONDS=$seconds ctest --preset fuzz -R "$pattern" --timeout $((seconds + 600)) -j 1
