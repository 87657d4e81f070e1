#!/usr/bin/env bash
# Builds and runs every benchmark and prints one report: each hot path of
# the client library as a ratio against its baseline measured in the same
# run (the best of several rounds, every benchmark once per round), with
# its target; then how the sample's -ex3 and the test host scale.
#
#   bash scripts/bench.sh [--rounds N] [--native | --qemu]
#
# The i386 programs run natively wherever the kernel runs them (the
# measure the targets are set for) and under qemu-i386 only where it
# cannot; the report says which, and how busy the machine was. --native
# and --qemu force one way. A quiet machine gives steadier figures.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=5
mode=auto
while [ $# -gt 0 ]; do
  case $1 in
    --rounds) rounds=$2; shift 2 ;;
    --native) mode=native; shift ;;
    --qemu) mode=qemu; shift ;;
    *) echo "usage: $0 [--rounds N] [--native | --qemu]" >&2; exit 64 ;;
  esac
done

bash scripts/setup.sh
cmake --preset i386 >/dev/null
cmake --build --preset i386 -j "$(nproc)" --target tev_benchmarks tevhost sample >/dev/null

# The configure step leaves an i386 probe program: a kernel without 32-bit
# support refuses to start it (status 126).
probe=build/i386/probe/probe_exe
if [ "$mode" = auto ]; then
  if "$probe" >/dev/null 2>&1; then mode=native; else mode=qemu; fi
fi
if [ "$mode" = native ]; then
  runner=()
  where="natively"
else
  runner=(qemu-i386)
  where="under $(qemu-i386 --version | head -n1 | sed 's/ version / /; s/ (.*//')"
  "$probe" >/dev/null 2>&1 || where="$where (this kernel cannot run i386 programs)"
fi
echo "running the i386 programs $where" >&2
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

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
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

echo
echo "Hot paths (ratio = library / baseline, CPU time, best of $rounds rounds; $(uname -m), $(nproc) cores,"
echo "i386 programs $where; load average $load_before at the start, $load_after at the end):"
echo
echo "| what | ratio | target |"
echo "|---|---|---|"
cat "$table"
echo
echo "Scaling (wall time, best of 3 rounds):"
echo
echo "$scaling"
