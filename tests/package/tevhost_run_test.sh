#!/usr/bin/env bash
# tevhost-run with stand-ins for the test host and for qemu-i386: it runs the
# host directly when the kernel can, under qemu-i386 when the kernel refuses
# the program (status 126), and says what is missing otherwise.
#   bash tevhost_run_test.sh <tevhost-run>
set -u
wrapper=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/qemu" "$scratch/empty"

# A host that runs: prints its arguments, ends with status 7.
printf '#!/bin/sh\necho "host $*"\nexit 7\n' >"$scratch/host"
# A host the kernel refuses: status 126 as a shell reports an Exec format
# error, whatever it is asked.
printf '#!/bin/sh\nexit 126\n' >"$scratch/foreign"
# qemu-i386: prints what it would run.
printf '#!/bin/sh\necho "qemu-i386 $*"\nexit 5\n' >"$scratch/qemu/qemu-i386"
chmod +x "$scratch/host" "$scratch/foreign" "$scratch/qemu/qemu-i386"

failures=0
# check <name> <host> <PATH> <expected status> <expected output>
check() {
  local out status
  out=$(TEVHOST=$2 PATH=$3 "$BASH" "$wrapper" --script "a b.session" plugin.so 2>&1)
  status=$?
  if [ "$status" != "$4" ] || [ "$out" != "$5" ]; then
    echo "FAIL $1: status $status, output [$out]; expected status $4, output [$5]"
    failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
}

check "runs the host directly" "$scratch/host" "$scratch/empty" 7 "host --script a b.session plugin.so"
check "falls back to qemu-i386" "$scratch/foreign" "$scratch/qemu" 5 \
  "qemu-i386 $scratch/foreign --script a b.session plugin.so"
check "says that qemu-i386 is missing" "$scratch/foreign" "$scratch/empty" 127 \
  "tevhost-run: this kernel cannot run 32-bit x86 programs, and qemu-i386 is not installed (Debian: apt-get install qemu-user)"
check "says that the host is missing" "$scratch/none" "$scratch/qemu" 127 "tevhost-run: no test host at $scratch/none"

# Without TEVHOST, the host beside the script, also through a link to it.
mkdir "$scratch/bin"
cp "$wrapper" "$scratch/bin/tevhost-run"
cp "$scratch/host" "$scratch/bin/tevhost"
ln -s "$scratch/bin/tevhost-run" "$scratch/link"
for called in "$scratch/bin/tevhost-run" "$scratch/link"; do
  out=$(env -u TEVHOST "$BASH" "$called" plugin.so 2>&1)
  if [ "$out" != "host plugin.so" ]; then
    echo "FAIL the host beside $called: output [$out]"
    failures=$((failures + 1))
  else
    echo "ok   the host beside $called"
  fi
done
exit $((failures > 0))
