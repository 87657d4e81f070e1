#!/usr/bin/env bash
# The session test's driver (tevkit_run_session.cmake) with a stand-in for
# the test host: the options it passes (--strict always; --expect, or
# --record under TEVKIT_RECORD; --model, --stubs and the extra options, each
# one argument), the fresh working directory, the transcript it keeps there,
# and a failed session or a missing recording failing the test with words
# that say why.
#   bash run_session_test.sh <cmake> <tevkit_run_session.cmake>
set -u
cmake=$1
driver=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The host: writes its arguments (each in brackets) and what it found in
# its working directory, ends with the status in FAKE_STATUS; its --help
# lists two exit statuses.
cat >"$scratch/host" <<'HOST'
#!/bin/sh
if [ "$1" = --help ]; then
  printf 'usage: host\nExit statuses:\n   0  the run went through\n   5  an output file that cannot be written\n'
  exit 0
fi
found=$(ls -A)
printf '[%s]' "$@" >host.log
echo " found: [$found]" >>host.log
echo "transcript of the session"
exit "${FAKE_STATUS:-0}"
HOST
chmod +x "$scratch/host"
touch "$scratch/recorded.transcript"
work=$scratch/work

failures=0
# check <name> <expected status 0|fail> <expected text in output or host.log> <cmake -D arguments>...
# HOST_ARGS (an array) holds the options after the host command.
HOST_ARGS=()
check() {
  local name=$1 want=$2 text=$3
  shift 3
  mkdir -p "$work" && touch "$work/stale.dxf"
  local out status
  out=$("$cmake" -DPLUGIN=p.so -DSCRIPT=s.session "-DWORK_DIR=$work" -DHOST_WORDS=1 "$@" -P "$driver" \
          -- "$scratch/host" "${HOST_ARGS[@]}" 2>&1)
  status=$?
  [ -f "$work/host.log" ] && out="$out $(cat "$work/host.log")"
  [ -f "$work/tevhost-transcript.txt" ] && out="$out kept: $(cat "$work/tevhost-transcript.txt")"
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
  "[--strict][--confine][--script][s.session][p.so] found: []"
check "the transcript shown and kept" 0 "transcript of the session"
check "the transcript kept in the working directory" 0 "kept: transcript of the session"
check "base directory, model and stubs" 0 \
  "[--strict][--confine][--script][s.session][--base-dir][b][--model][m.json][--stubs][st.json][p.so]" \
  -DBASE_DIR=b -DMODEL=m.json -DSTUBS=st.json
HOST_ARGS=(--language 1 --trace "--version-name=two words")
check "extra options, each one argument" 0 \
  "[--script][s.session][--language][1][--trace][--version-name=two words][p.so]"
HOST_ARGS=()
check "compared with the recording" 0 "[--expect][$scratch/recorded.transcript][p.so]" \
  "-DEXPECT=$scratch/recorded.transcript"
TEVKIT_RECORD=1 check "recorded anew" 0 "[--record][$scratch/new.transcript][p.so]" "-DEXPECT=$scratch/new.transcript"
TEVKIT_RECORD=0 check "TEVKIT_RECORD=0 compares" fail "no recorded transcript $scratch/new.transcript" \
  "-DEXPECT=$scratch/new.transcript"
check "no recording yet" fail "record it with TEVKIT_RECORD=1" "-DEXPECT=$scratch/new.transcript"
FAKE_STATUS=5 check "a failed session says what its status means" fail \
  "the session ended with status 5 (an output file that cannot be written)"
FAKE_STATUS=5 check "a failed session names the transcript it kept" fail \
  "the transcript of the run is in $work/tevhost-transcript.txt"
FAKE_STATUS=9 check "a status the host does not list" fail "the session ended with status 9; the transcript"
exit $((failures > 0))
