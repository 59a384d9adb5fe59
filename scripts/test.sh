#!/bin/sh
# Installs what is missing, builds everything and runs every test:
# the window-free code natively, the 32-bit release build's checks, and the
# Windows tests under Wine in a fresh prefix.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake --preset native
cmake --build --preset native -j2
ctest --preset native

cmake --preset win32-release
cmake --build --preset win32-release -j2
ctest --preset win32-release

cmake --preset win64
cmake --build --preset win64 -j2
# A fresh Wine prefix for every run: no state carries over from an earlier one.
prefix=build/win64/wineprefix
if [ -d "$prefix" ]; then
  WINEPREFIX="$PWD/$prefix" /usr/lib/wine/wineserver64 -k 2>/dev/null || true
  rm -rf "$prefix"
fi
status=0
ctest --preset win64 || status=$?
WINEPREFIX="$PWD/$prefix" /usr/lib/wine/wineserver64 -k 2>/dev/null || true
exit $status
