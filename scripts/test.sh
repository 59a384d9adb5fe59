#!/bin/sh
# Installs what is missing, builds everything and runs every test:
# the window-free code natively, the checks of both release programs, and the
# Windows tests under Wine, which run those release programs: the x86_64 one
# under wine64, the i686 one under 32-bit Wine in the same prefix.
#
# Steps that do not need each other run side by side, each build with all the
# machine's cores; each step's output is kept in build/logs/STEP.log and shown
# whole when the step ends. The Windows tests run side by side too (ctest -j),
# each in a Wine prefix of its own.
set -eu
cd "$(dirname "$0")/.."
. scripts/lib/root.sh
scripts/install-deps.sh

cores=$(nproc)
# Most of the Windows tests' time is waiting (timers, emulated start-ups), so
# more of them than cores can run at once.
wine_jobs=$((cores * 3))
logs=build/logs
rm -rf "$logs"
mkdir -p "$logs"

native() {
  cmake --preset native && cmake --build --preset native -j"$cores" && ctest --preset native -j"$cores"
}
release() {
  cmake --preset "$1" && cmake --build --preset "$1" -j"$cores"
}
# The format checks and the rebuild, which only has to end with the Wine tests:
# niced, so it takes the cores that the builds and those tests leave idle and
# never makes their timers late.
release_checks() {
  nice -n 19 ctest --preset "$1" -j"$cores"
}
# The tests run the i686 program too, under Debian's 32-bit Wine, which runs
# emulated here (qemu-i386): prepared once, kept in /var/cache/quelmo-wine32.
# Then fresh Wine prefixes for every run, no state carried over from an earlier
# one: the seed that each test's own prefix is copied from, made while the
# test programs build.
wine_prefixes() {
  scripts/lib/wine32.sh --check || as_root scripts/lib/wine32.sh || return
  stop_servers
  rm -rf build/win64/wineprefix build/win64/prefixes
  build/win64/wine-run.sh --prepare
}
# Stops the wineservers of the build's prefixes, seed and tests'.
stop_servers() {
  # Those of the Wine the test wrapper runs (the 64-bit one alone when the
  # set-up is missing).
  eval "$(scripts/lib/wine32.sh --env)" || true
  for prefix in build/win64/wineprefix build/win64/prefixes/*; do
    [ -d "$prefix" ] && WINEPREFIX="$PWD/$prefix" "$server" -k 2>/dev/null || true
  done
}

# start STEP FUNCTION [ARG...]: runs it in the background into the step's log.
start() {
  step=$1
  shift
  ("$@") >"$logs/$step.log" 2>&1 &
  eval "pid_$(echo "$step" | tr - _)=$!"
}
# finish STEP: waits for it and shows its output; false when it failed.
finish() {
  eval "pid=\$pid_$(echo "$1" | tr - _)"
  rc=0
  wait "$pid" || rc=$?
  cat "$logs/$1.log"
  if [ $rc -eq 0 ]; then echo "== $1: done"; else echo "== $1: FAILED (exit $rc)"; fi
  return $rc
}

status=0
start native native
start release-win64 release release-win64
start release-win32 release release-win32
built=yes checks= configured=
# The test wrapper comes from configuring.
if cmake --preset win64; then
  configured=yes
  start win64-build cmake --build --preset win64 -j"$cores"
  start wine-prefixes wine_prefixes
else
  status=1 built=
fi

for release in release-win64 release-win32; do
  if finish $release; then
    start $release-checks release_checks $release
    checks="$checks $release-checks"
  else
    status=1 built=
  fi
done
if [ -n "$configured" ]; then
  finish win64-build || { status=1 built=; }
  finish wine-prefixes || { status=1 built=; }
fi
if [ -n "$built" ]; then
  ctest --preset win64 -j"$wine_jobs" || status=1
  stop_servers
fi

finish native || status=1
for step in $checks; do
  finish "$step" || status=1
done
exit $status
