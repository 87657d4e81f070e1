#!/usr/bin/env bash
# Builds and runs every benchmark and prints one report: each hot path of
# the client library as a ratio against its baseline measured in the same
# run (the best of several rounds, every benchmark once per round), with
# its target; then how the sample's -ex3 and the test host scale.
#
#   bash scripts/bench.sh [--rounds N] [--native]
#
# The i386 programs run under qemu-i386, as on the machines the targets
# were set on; --native runs them directly where the kernel can. A quiet
# machine gives steadier figures.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=5
runner=(qemu-i386)
while [ $# -gt 0 ]; do
  case $1 in
    --rounds) rounds=$2; shift 2 ;;
    --native) runner=(); shift ;;
    *) echo "usage: $0 [--rounds N] [--native]" >&2; exit 64 ;;
  esac
done

bash scripts/setup.sh
cmake --preset i386 >/dev/null
cmake --build --preset i386 -j "$(nproc)" --target tev_benchmarks tevhost sample >/dev/null

out=build/i386/bench
table=$(mktemp)
trap 'rm -f "$table"' EXIT
for program in "$out"/bench_*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  echo "running $(basename "$program")" >&2
  "${runner[@]}" "$program" --tev_rounds="$rounds" | grep '^| ' | grep -v -e '^| what ' -e '^|---' >>"$table"
done
echo "running the scaling rows" >&2
scaling=$(/usr/bin/python3 bench/scaling.py --host build/i386/host/tevhost --plugin build/i386/sample/sample.so \
  --base-dir sample --held-open "$out/write_held_open" --runner "${runner[*]}" --rounds 3)

where="$(uname -m), $(nproc) cores, ${runner[*]:-natively}"
echo
echo "Hot paths (ratio = library / baseline, CPU time, best of $rounds rounds; $where):"
echo
echo "| what | ratio | target |"
echo "|---|---|---|"
cat "$table"
echo
echo "Scaling (wall time, best of 3 rounds):"
echo
echo "$scaling"
