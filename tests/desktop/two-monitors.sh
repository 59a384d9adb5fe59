#!/bin/bash
# "Blank" over two monitors: an X server of our own with the dummy driver and two
# outputs side by side, (0,0)-(800,600) the primary and (800,0)-(1440,480), and
# the end-to-end test program's TwoMonitors cases run against QUELMO_EXE there.
#
#   two-monitors.sh QUELMO_EXE E2E_EXE SEED_PREFIX WORK_DIR
#
# SEED_PREFIX is the build's headless seed prefix (its wine-run.sh makes it);
# this test runs in a copy of it that uses the X11 driver, with a wineserver of
# its own. Where the X server cannot start it fails, saying why: scripts/test.sh
# installs its packages and runs as root, so a skip would only hide that the
# two-monitor cases went untested.
set -u
. "$(dirname "$0")/../../scripts/lib/wineprefix.sh"

if [ $# -ne 4 ]; then
  echo "usage: $0 QUELMO_EXE E2E_EXE SEED_PREFIX WORK_DIR" >&2
  exit 2
fi
exe=$(realpath "$1") e2e=$(realpath "$2") seed=$3 work=$4
eval "$("$(dirname "$0")/../../scripts/lib/wine32.sh" --env)"
say() { echo "two monitors: $*"; }

for tool in Xorg xrandr xsetroot realpath "$wine" "$server"; do
  command -v "$tool" >/dev/null 2>&1 || { say "FAIL: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done
[ -f /usr/lib/xorg/modules/drivers/dummy_drv.so ] ||
  { say "FAIL: the X server's dummy driver is missing (scripts/install-deps.sh installs it)"; exit 1; }

# ---- a prefix of our own, copied from the build's, with the X11 driver ----
desktop_wineprefix "$seed" "$work" || { say "FAIL: the build's prefix $seed was not made"; exit 1; }
work=$(realpath "$work")
prefix=$work/prefix
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all

xorg_pid=
cleanup() {
  WINEPREFIX=$prefix "$server" -k >/dev/null 2>&1
  WINEPREFIX=$prefix "$server" -w >/dev/null 2>&1
  [ -n "$xorg_pid" ] && kill "$xorg_pid" 2>/dev/null && wait "$xorg_pid" 2>/dev/null
  rm -rf "$prefix"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

{
  DISPLAY= "$wine" reg delete 'HKCU\Software\Wine\Drivers' /v Graphics /f
  # No window manager on this server: unmanaged windows, or Wine waits 2 s for
  # one each time a full-monitor window is hidden.
  DISPLAY= "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f
} >/dev/null 2>&1
"$server" -w

# ---- the X server, on a display it picks itself ----
cat >"$work/xorg.conf" <<'EOF'
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoAddGPU" "false"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 32768
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 28.0-80.0
    VertRefresh 48.0-75.0
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "800x600" "640x480"
    EndSubSection
EndSection
EOF
# Without -noreset the server resets as its last client leaves, and the second
# monitor goes with it.
Xorg -displayfd 3 -config "$work/xorg.conf" -noreset -nolisten tcp -logfile "$work/xorg.log" \
  3>"$work/display" >"$work/xorg.out" 2>&1 &
xorg_pid=$!
display=
for _ in $(seq 100); do
  kill -0 "$xorg_pid" 2>/dev/null || break
  display=$(cat "$work/display" 2>/dev/null)
  [ -n "$display" ] && DISPLAY=:$display xrandr -q >/dev/null 2>&1 && break
  display=
  sleep 0.1
done
if [ -z "$display" ]; then
  say "FAIL: the X server did not start (it needs root; see $work/xorg.out and $work/xorg.log)"
  tail -n 5 "$work/xorg.out" 2>/dev/null
  exit 1
fi
export DISPLAY=:$display
# The first rate after the second output connects is ignored; the query between fixes it.
if ! { xrandr --addmode DUMMY1 640x480 && xrandr --output DUMMY1 --mode 640x480 --right-of DUMMY0 &&
  xrandr -q >/dev/null &&
  xrandr --output DUMMY0 --mode 800x600 --rate 60 --primary --output DUMMY1 --mode 640x480 --rate 60; } \
  >>"$work/xorg.out" 2>&1; then
  say "FAIL: the X server gave no second monitor (see $work/xorg.out)"
  exit 1
fi
xsetroot -solid '#808080'

# ---- the cases, which fail unless Wine sees the two monitors ----
QUELMO_TWO_MONITORS=1 QUELMO_CALL_TRACE=$work/calls.log "$wine" "$e2e" "$exe" \
  --gtest_filter='TwoMonitors*' >"$work/tests.log" 2>"$work/calls.log"
status=$?
tr -d '\r' <"$work/tests.log"
if [ $status -ne 0 ] || ! grep -q '^\[  PASSED  \] 1 test' "$work/tests.log" || grep -q 'SKIPPED' "$work/tests.log"; then
  say "FAIL (the trace of the program's calls is $work/calls.log)"
  exit 1
fi
say "PASS"
