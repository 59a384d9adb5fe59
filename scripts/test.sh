#!/bin/sh
# Installs what is missing, builds everything and runs every test:
# the window-free code natively, the checks of both release programs, and the
# Windows tests under Wine in a fresh prefix, which run those release programs:
# the x86_64 one under wine64, the i686 one under 32-bit Wine in the same prefix.
set -eu
cd "$(dirname "$0")/.."
. scripts/lib/root.sh
scripts/install-deps.sh

cmake --preset native
cmake --build --preset native -j2
ctest --preset native

for release in release-win64 release-win32; do
  cmake --preset $release
  cmake --build --preset $release -j2
  ctest --preset $release
done

# The tests run the i686 program too, under Debian's 32-bit Wine, which runs
# emulated here (qemu-i386): prepared once, kept in /var/cache/quelmo-wine32.
scripts/lib/wine32.sh --check || as_root scripts/lib/wine32.sh

cmake --preset win64
cmake --build --preset win64 -j2
# The wineserver of the Wine the test wrapper runs (the 64-bit one alone when
# the set-up is missing).
setup=$(scripts/lib/wine32.sh --env) || true
eval "$setup"
# A fresh Wine prefix for every run: no state carries over from an earlier one.
prefix=build/win64/wineprefix
if [ -d "$prefix" ]; then
  WINEPREFIX="$PWD/$prefix" "$server" -k 2>/dev/null || true
  rm -rf "$prefix"
fi
status=0
ctest --preset win64 || status=$?
WINEPREFIX="$PWD/$prefix" "$server" -k 2>/dev/null || true
exit $status
