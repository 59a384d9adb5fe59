#!/bin/bash
# Benchmark, not a test: Quelmo.exe against the floor program (bench/Floor.cpp), both
# release builds, started alternately under Wine by bench/BenchDriver.cpp. Prints
# the medians and the ratios Quelmo/floor for x86_64, and for i686 when the 32-bit
# Wine of scripts/lib/wine32.sh is set up.
#
#   scripts/bench.sh [PAIRS [IDLE_SECONDS]]      default 15 pairs, 5 s idle per run
#
# QUELMO_BENCH_BUILD  folder for the three builds (default build): its release-win64,
#                     release-win32 and win64 subfolders, as the presets make them
# QUELMO_BENCH_X86=0  skip i686 even when 32-bit Wine is available
# The tables are also kept in $QUELMO_BENCH_BUILD/bench/x64.txt and i686.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
pairs=${1:-15}
idle=${2:-5}
out=${QUELMO_BENCH_BUILD:-build}
mkdir -p "$out"
out=$(cd "$out" && pwd)

scripts/install-deps.sh

build() {  # build PRESET [TARGET]
  cmake --preset "$1" -B "$out/$1" >/dev/null
  cmake --build "$out/$1" -j2 ${2:+--target "$2"} >/dev/null
}
build release-win64
build win64 quelmo_bench
arches=x64

# The 32-bit programs run under the same 64-bit driver when Wine has its i386 half.
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver64
if [ "${QUELMO_BENCH_X86:-1}" != 0 ] && [ -x scripts/lib/wine32.sh ]; then
  if scripts/lib/wine32.sh >&2 && setup=$(scripts/lib/wine32.sh --env); then
    eval "$setup"
    build release-win32
    arches="x64 i686"
  else
    echo "bench.sh: no 32-bit Wine; measuring x64 only" >&2
  fi
fi

# A prefix of the benchmark's own: the tests' prefix may be in use, and a program
# there could hold the hot key or take the CPU. Remade when the Wine changes.
export WINEPREFIX=$out/bench/wineprefix WINEARCH=win64 WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/.quelmo-ready" ] || [ "$(cat "$WINEPREFIX/.quelmo-ready")" != "$wine" ]; then
  "$server" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  WINEDLLOVERRIDES='mscoree,mshtml=' DISPLAY= "$wine" wineboot -i >/dev/null 2>&1 || true
  DISPLAY= "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  # The first dialog fails unless the server that saw the driver change is gone.
  "$server" -w
  echo "$wine" >"$WINEPREFIX/.quelmo-ready"
fi
# One warm server for the whole run, so no start pays for a cold one; it must not
# hold our output open.
"$server" -p60 </dev/null >/dev/null 2>&1 || true
DISPLAY= "$wine" wineboot </dev/null >/dev/null 2>&1 || true
trap '"$server" -k 2>/dev/null || true' EXIT

windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }
driver=$(windows_path "$out/win64/bench/quelmo_bench.exe")
status=0
for arch in $arches; do
  case $arch in
    x64) dir=$out/release-win64 ;;
    i686) dir=$out/release-win32 ;;
  esac
  echo "== $arch: $pairs pairs, $idle s idle each"
  DISPLAY= "$wine" "$driver" "$(windows_path "$dir/Quelmo.exe")" "$(windows_path "$dir/bench/QuelmoFloor.exe")" \
    "$pairs" "$idle" "$arch" | tr -d '\r' | tee "$out/bench/$arch.txt" || status=1
done

echo
for arch in $arches; do
  sed -n '/^$/,$p' "$out/bench/$arch.txt"
done
echo "(targets: start to ready <= 1.05, private memory <= 1.05, idle cpu 0 ms)"
exit $status
