#!/usr/bin/env bash
# Installs what building, testing and the demo need. Idempotent: returns
# quickly when everything is already there. Needs root (or sudo) for apt.
set -euo pipefail

packages=(
  cmake make g++ g++-multilib python3
  qemu-user
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  libgtest-dev:i386 libgmock-dev:i386 libbenchmark-dev:i386
  python3-ezdxf python3-matplotlib
  # the part converter (native): OpenCASCADE, its sample parts, numpy for its tests
  libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev
  libocct-data-exchange-dev occt-misc python3-numpy
  # fuzzing: clang with its i386 fuzzer runtime
  clang libclang-rt-14-dev
  # the Windows build's tests and its test host: Wine (32-bit), GoogleTest's sources for mingw
  wine wine32:i386 googletest
  # JSON for the host and the converter
  rapidjson-dev
  # the 3D page: three.js from npm, tested in a headless browser
  nodejs chromium
)

missing=()
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  need_i386=1
else
  need_i386=0
fi
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "$need_i386" = 0 ] && [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

echo "setup: installing ${missing[*]:-i386 architecture}" >&2
export DEBIAN_FRONTEND=noninteractive
if [ "$need_i386" = 1 ]; then
  $SUDO dpkg --add-architecture i386
fi
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
