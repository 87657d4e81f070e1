#!/usr/bin/env bash
# The session test's driver (tevkit_run_session.cmake) with a stand-in for
# the test host: the options it passes (--strict always; --expect, or
# --record under TEVKIT_RECORD; --model and the extra options), the fresh
# working directory, and a failed session or a missing recording failing
# the test with a word that says why.
#   bash run_session_test.sh <cmake> <tevkit_run_session.cmake>
set -u
cmake=$1
driver=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The host: writes its arguments and what it found in its working
# directory, ends with the status in FAKE_STATUS.
cat >"$scratch/host" <<'HOST'
#!/bin/sh
found=$(ls -A)
echo "args: $*; found: [$found]" >host.log
echo "transcript of the session"
exit "${FAKE_STATUS:-0}"
HOST
chmod +x "$scratch/host"
touch "$scratch/recorded.transcript"
work=$scratch/work

failures=0
# check <name> <expected status 0|fail> <expected text in output or host.log> <cmake -D arguments>...
check() {
  local name=$1 want=$2 text=$3
  shift 3
  mkdir -p "$work" && touch "$work/stale.dxf"
  local out status
  out=$("$cmake" "-DHOST=$scratch/host" -DPLUGIN=p.so -DSCRIPT=s.session "-DWORK_DIR=$work" "$@" -P "$driver" 2>&1)
  status=$?
  [ -f "$work/host.log" ] && out="$out $(cat "$work/host.log")"
  out=$(echo "$out" | tr -s '[:space:]' ' ')  # CMake breaks long messages into lines
  if { [ "$want" = 0 ] && [ "$status" != 0 ]; } || { [ "$want" = fail ] && [ "$status" = 0 ]; } ||
     [[ "$out" != *"$text"* ]]; then
    echo "FAIL $name: status $status, output [$out]; expected $want and [$text]"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
  rm -rf "$work"
}

check "strict, script and plug-in, in a fresh working directory" 0 \
  "args: --strict --script s.session p.so; found: []"
check "base directory and model" 0 "args: --strict --script s.session --base-dir b --model m.json p.so" \
  -DBASE_DIR=b -DMODEL=m.json
check "extra options" 0 "args: --strict --script s.session --language 1 --trace p.so" "-DHOST_ARGS=--language;1;--trace"
check "compared with the recording" 0 "--expect $scratch/recorded.transcript p.so" \
  "-DEXPECT=$scratch/recorded.transcript"
TEVKIT_RECORD=1 check "recorded anew" 0 "--record $scratch/new.transcript p.so" "-DEXPECT=$scratch/new.transcript"
TEVKIT_RECORD=0 check "TEVKIT_RECORD=0 compares" fail "no recorded transcript $scratch/new.transcript" \
  "-DEXPECT=$scratch/new.transcript"
check "no recording yet" fail "record it with TEVKIT_RECORD=1" "-DEXPECT=$scratch/new.transcript"
FAKE_STATUS=5 check "a failed session fails the test" fail "the session ended with status 5"
exit $((failures > 0))
