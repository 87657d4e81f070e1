#!/usr/bin/env bash
# Runs one fuzz target: over its seed corpus and what earlier runs kept,
# then on generated inputs, bounded by a number of runs or, when
# TEV_FUZZ_SECONDS is set, by time (scripts/fuzz.sh sets it).
#
#   run_fuzzer.sh SEEDS WORK RUNS [RUNNER...] PROGRAM
#
# SEEDS is the committed corpus (read only); WORK keeps the inputs that
# the runs found (WORK/corpus) and the failing ones (WORK/artifacts). A
# failure counts only when the input that failed fails again on its own:
# AddressSanitizer's 32-bit allocator under qemu-i386 can fail an internal
# check after tens of thousands of runs, which says nothing about the target.
set -uo pipefail
seeds=$1 work=$2 runs=$3
shift 3
mkdir -p "$work/corpus" "$work/artifacts"
rm -rf "$work/artifacts"/*

common=(-timeout=60 -rss_limit_mb=2048)
# With a runner (an emulator) in front, leak detection cannot stop the
# program's threads to look at them.
[ $# -gt 1 ] && common+=(-detect_leaks=0)
if [ -n "${TEV_FUZZ_SECONDS:-}" ]; then
  bound=(-max_total_time="$TEV_FUZZ_SECONDS")
else
  bound=(-runs="$runs")
fi

# The inputs to start from are named one by one: under qemu-i386 the
# fuzzer's own listing of a folder can come back empty (the folder's
# entries do not fit the 32-bit calls it makes). New inputs still go to
# WORK/corpus.
inputs=$work/inputs.txt
shopt -s nullglob
files=("$seeds"/* "$work/corpus"/*)
shopt -u nullglob
(IFS=,; printf '%s' "${files[*]}") >"$inputs"

log=$work/run.log
"$@" "${common[@]}" "${bound[@]}" -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
  -seed_inputs=@"$inputs" "$work/corpus" >"$log" 2>&1
status=$?
grep -E '^(stat::number_of_executed_units|Done|#[0-9]+.*DONE)' "$log" | tail -n 2
[ "$status" -eq 0 ] && exit 0

failed=0
found=0
for input in "$work/artifacts"/*; do
  [ -f "$input" ] || continue
  case "$input" in *.log) continue ;; esac
  found=1
  if "$@" "${common[@]}" "$input" >"$input.log" 2>&1; then
    echo "run_fuzzer: $input failed during the run but not on its own; not counted"
  else
    echo "run_fuzzer: $input fails on its own (copy it into $seeds to keep it as a regression):"
    tail -n 40 "$input.log"
    failed=1
  fi
done
if [ "$found" = 0 ]; then
  if grep -q 'Sanitizer CHECK failed' "$log"; then
    echo "run_fuzzer: the sanitizer's own check failed, with no failing input; not counted"
    tail -n 5 "$log"
  else
    echo "run_fuzzer: the run failed (status $status) without a failing input:"
    tail -n 40 "$log"
    failed=1
  fi
fi
exit $failed
