#!/bin/bash
# Benchmark, not a test: Quelmo.exe against the floor program (bench/Floor.cpp), both
# release builds, started alternately under Wine by bench/BenchDriver.cpp. Prints
# the medians and the ratios Quelmo/floor for x86_64, and for i686 when the 32-bit
# Wine of scripts/lib/wine32.sh is set up.
#
#   scripts/bench.sh [--display | --headless] [PAIRS [IDLE_SECONDS]]
#                                  default 15 pairs, 5 s idle per run
#
# By default both programs run as users have them: in Wine's virtual desktop, whose
# taskbar holds a real notification area, on an Xvfb of the benchmark's own.
#   --display   that desktop on $DISPLAY instead, to watch it
#   --headless  Wine's null graphics driver and no notification area: the tray icon
#               cannot be added, so Quelmo retries it and its idle CPU is not 0
#
# QUELMO_BENCH_BUILD  folder for the three builds (default build): its release-win64,
#                     release-win32 and win64 subfolders, as the presets make them
# QUELMO_BENCH_X86=0  skip i686 even when 32-bit Wine is available
# The tables are also kept in $QUELMO_BENCH_BUILD/bench/x64.txt and i686.txt, and in
# the desktop mode one screenshot of each program's first run, x64-Quelmo.png and so on.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/xvfb.sh
. scripts/lib/wineprefix.sh

mode=xvfb
case ${1:-} in
  --display) mode=display; shift ;;
  --headless) mode=headless; shift ;;
  --*) echo "usage: $0 [--display | --headless] [PAIRS [IDLE_SECONDS]]" >&2; exit 2 ;;
esac
pairs=${1:-15}
idle=${2:-5}
out=${QUELMO_BENCH_BUILD:-build}
mkdir -p "$out"
out=$(cd "$out" && pwd)
if [ "$mode" = display ] && [ -z "${DISPLAY:-}" ]; then
  echo "bench.sh: --display needs DISPLAY" >&2
  exit 2
fi

scripts/install-deps.sh

build() {  # build PRESET TARGET...
  cmake --preset "$1" -B "$out/$1" >/dev/null
  cmake --build "$out/$1" -j"$(nproc)" --target "${@:2}" >/dev/null
}
# The release presets build the floor program only when asked.
build release-win64 Quelmo QuelmoFloor
build win64 quelmo_bench
arches=x64

# The 32-bit programs run under the same 64-bit driver when Wine has its i386 half.
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver64
if [ "${QUELMO_BENCH_X86:-1}" != 0 ] && [ -x scripts/lib/wine32.sh ]; then
  if scripts/lib/wine32.sh >&2 && setup=$(scripts/lib/wine32.sh --env); then
    eval "$setup"
    build release-win32 Quelmo QuelmoFloor
    arches="x64 i686"
  else
    echo "bench.sh: no 32-bit Wine; measuring x64 only" >&2
  fi
fi
mkdir -p "$out/bench"

xvfb_pid=
cleanup() {
  "$server" -k 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

case $mode in
  headless) export DISPLAY= ;;
  xvfb)
    start_xvfb 1280x1024x24 "$out/bench/xvfb.log"
    if [ -z "$xvfb_pid" ]; then
      echo "bench.sh: no Xvfb could start (see $out/bench/xvfb.log)" >&2
      exit 1
    fi ;;
esac

# A prefix of the benchmark's own: the tests' prefix may be in use, and a program
# there could hold the hot key or take the CPU. Remade when the Wine changes.
export WINEPREFIX=$out/bench/wineprefix WINEARCH=win64 WINEDEBUG=-all
"$server" -k 2>/dev/null || true
wineprefix_ready --same-wine || make_wineprefix
# The null driver without a display, the X11 driver with one.
if [ "$mode" = headless ]; then
  "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
else
  "$wine" reg delete 'HKCU\Software\Wine\Drivers' /v Graphics /f >/dev/null 2>&1 || true
fi
# The first dialog fails unless the server that saw the driver change is gone.
"$server" -w
# One warm server for the whole run, so no start pays for a cold one.
warm_wineserver

windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }
driver=$(windows_path "$out/win64/bench/quelmo_bench.exe")

# One screenshot while each program's first run is idle, to see its icon in the tray.
# The first pair starts Quelmo once the driver has seen the tray; its line ends that run.
shoot() {  # shoot ARCH OUTPUT DRIVER_PID
  local name pattern
  for name in Quelmo floor; do
    case $name in
      Quelmo) pattern='notification area' ;;
      floor) pattern=' pair  1 Quelmo ' ;;
    esac
    until grep -q "$pattern" "$2" 2>/dev/null; do
      kill -0 "$3" 2>/dev/null || return 0
      sleep 0.2
    done
    sleep 4   # past the ready point and the first second the driver waits out
    import -window root "$out/bench/$1-$name.png" 2>/dev/null || true
  done
}

status=0
for arch in $arches; do
  case $arch in
    x64) dir=$out/release-win64 ;;
    i686) dir=$out/release-win32 ;;
  esac
  echo "== $arch: $pairs pairs, $idle s idle each, ${mode/xvfb/virtual desktop on Xvfb}"
  args=("$(windows_path "$dir/Quelmo.exe")" "$(windows_path "$dir/bench/QuelmoFloor.exe")" "$pairs" "$idle" "$arch")
  raw=$out/bench/$arch.raw
  rm -f "$raw" "$out/bench/$arch-"*.png
  if [ "$mode" = headless ]; then
    "$wine" "$driver" "${args[@]}" >"$raw" 2>&1 || status=1
    tr -d '\r' <"$raw" | tee "$out/bench/$arch.txt"
  else
    # Started inside the desktop, so both programs are too; the desktop closes when it ends.
    "$wine" explorer /desktop=bench,1024x768 "$driver" "${args[@]}" --tray "--out=$(windows_path "$raw")" \
      </dev/null >>"$out/bench/wine.log" 2>&1 &
    desktop=$!
    : >"$raw"
    shoot "$arch" "$raw" "$desktop" &
    shooter=$!
    tail -n +1 -f --pid="$desktop" "$raw" | tr -d '\r'
    wait "$desktop" || true
    wait "$shooter" || true
    tr -d '\r' <"$raw" >"$out/bench/$arch.txt"
    # explorer's status says nothing about the driver's: a missing table does.
    grep -q '^idle cpu, all runs' "$out/bench/$arch.txt" && ! grep -q 'never became ready\|did not end\|cannot start' \
      "$out/bench/$arch.txt" || status=1
  fi
done

echo
for arch in $arches; do
  sed -n '/^$/,$p' "$out/bench/$arch.txt"
done
echo "(targets: start to ready <= 1.05, private memory <= 1.05, idle cpu 0 ms;"
echo " the pair ratio, the median of each pair's own ratio, is the steadier under load)"
exit $status
