#!/usr/bin/env bash
# Holds the two builds against each other: the same session with sample.so
# in the Linux test host and with sample.dll in the Windows one (under
# Wine) gives the same transcript, demo.dxf and demo.log. Line ends are
# compared normalised: the Windows plug-in writes its files in text mode
# (CR LF), as every Windows plug-in does, and the Windows host's output
# ends its lines the same way. The plug-in's file name is the one word
# that differs by design.
#   parity.sh SOURCE_DIR I386_BUILD WIN32_BUILD WORK_DIR
# Two sessions: the sample's demo session on the built-in demo part, and
# a session on a STEP part (tests/import/parts/plate.step) that the Linux
# converter turned into a model file first, as on Windows.
set -u
src=$(realpath "$1"); linux=$(realpath "$2"); windows=$(realpath "$3"); work=$4
rm -rf "$work" && mkdir -p "$work" && work=$(realpath "$work")
wine_run=("$src/cmake/tevkit-wine" --prefix "$windows/wine-prefix")
linux_run=(env "TEVHOST=$linux/host/tevhost" bash "$src/cmake/tevhost-run")

if ! "$linux/host/tevhost-import" --quiet -o "$work/plate.json" "$src/tests/import/parts/plate.step"; then
  echo "parity: the Linux converter failed on plate.step" >&2
  exit 1
fi

failed=0
# same CASE FILE...: the files of the Linux run and the Windows run agree.
same() {
  local case=$1
  shift
  for f in "$@"; do
    if [ ! -f "$work/$case-linux/$f" ] || [ ! -f "$work/$case-windows/$f" ]; then
      echo "parity: $case: $f is missing (linux: $(ls "$work/$case-linux" | tr '\n' ' '); windows: $(ls "$work/$case-windows" | tr '\n' ' '))" >&2
      failed=1
      continue
    fi
    if ! diff -u <(tr -d '\r' <"$work/$case-linux/$f" | sed 's/sample\.so/sample.PLUGIN/g') \
                 <(tr -d '\r' <"$work/$case-windows/$f" | sed 's/sample\.dll/sample.PLUGIN/g') \
                 >"$work/$case-$f.diff"; then
      echo "parity: $case: $f differs between the builds:" >&2
      head -40 "$work/$case-$f.diff" >&2
      failed=1
    fi
  done
}

# run CASE SCRIPT [HOST OPTIONS...]: both hosts in directories of their own.
run() {
  local case=$1 script=$2
  shift 2
  mkdir -p "$work/$case-linux" "$work/$case-windows"
  (cd "$work/$case-linux" && "${linux_run[@]}" --base-dir "$src/sample" --script "$script" "$@" \
     "$linux/sample/sample.so" >transcript.txt 2>stderr.txt)
  local linux_status=$?
  (cd "$work/$case-windows" && "${wine_run[@]}" "$windows/host/tevhost.exe" --base-dir "$src/sample" \
     --script "$script" "$@" "$windows/sample/sample.dll" >transcript.txt 2>stderr.txt)
  local windows_status=$?
  if [ "$linux_status" != "$windows_status" ]; then
    echo "parity: $case: the Linux host ended with $linux_status, the Windows host with $windows_status" >&2
    failed=1
  fi
  same "$case" transcript.txt demo.dxf demo.log
}

run demo "$src/sample/demo.session"
run plate "$src/tests/parity/plate.session" --model "$work/plate.json"

if [ "$failed" = 0 ]; then
  echo "parity: demo and plate sessions: the same transcript, demo.dxf and demo.log from sample.so and sample.dll"
fi
exit "$failed"
