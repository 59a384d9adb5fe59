#!/bin/bash
# Builds Quelmo and runs it under Wine, in Wine's virtual desktop (a window with
# a taskbar and a notification area), in a Wine prefix of its own under build/.
#
#   scripts/run.sh                     run until Ctrl+C (or until Quelmo's "退出")
#   scripts/run.sh --screenshot-only   start, take the screenshots, stop again
#   scripts/run.sh --docs              also copy the window's picture to docs/screenshot.png
#   scripts/run.sh --build-dir DIR     build and run from DIR instead of build/release-win64
#
# It uses the X display in $DISPLAY when there is one, and otherwise an Xvfb of
# its own. Once the window shows it saves build/quelmo-screenshot.png (the
# desktop) and build/quelmo-window.png (the settings window with its caption).
set -eu
cd "$(dirname "$0")/.."
. scripts/lib/xvfb.sh
. scripts/lib/wineprefix.sh
root=$PWD

screenshot_only= docs= build_dir=
while [ $# -gt 0 ]; do
  case $1 in
    --screenshot-only) screenshot_only=yes ;;
    --docs) docs=yes ;;
    --build-dir) build_dir=$(realpath -m "${2:?--build-dir needs a directory}"); shift ;;
    *) echo "usage: $0 [--screenshot-only] [--docs] [--build-dir DIR]" >&2; exit 2 ;;
  esac
  shift
done

scripts/install-deps.sh
# The x86_64 release program, the file users get; the test presets build no Quelmo.exe.
[ -n "$build_dir" ] || build_dir=$root/build/release-win64
cmake --preset release-win64 -B "$build_dir"
cmake --build "$build_dir" -j"$(nproc)" --target Quelmo
exe=$build_dir/Quelmo.exe

wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver64
export WINEPREFIX=$root/build/run-prefix WINEARCH=win64 WINEDEBUG=-all
desktop_name=Quelmo
title='Tovrin一键关闭显示器'
screenshot=$root/build/quelmo-screenshot.png
window_shot=$root/build/quelmo-window.png
window_next=$root/build/quelmo-window-next.png
patience=60

# The prefix is made once and then kept, with the settings Quelmo stores in it.
if ! wineprefix_ready; then
  echo "Preparing the Wine prefix $WINEPREFIX (a minute or two, once)"
  DISPLAY= make_wineprefix --fonts "$root/cmake/cjk-fonts.reg"
fi

xvfb_pid=
cleanup() {
  "$server" -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ -z "${DISPLAY:-}" ]; then
  start_xvfb 1024x768x24 /dev/null || true
  [ -n "$xvfb_pid" ] || { echo "No Xvfb could start." >&2; exit 1; }
  echo "No \$DISPLAY: running on a virtual X server, $DISPLAY"
fi

# Without an argument, so the settings window shows.
"$wine" explorer "/desktop=$desktop_name,1024x768" "Z:$(printf '%s' "$exe" | tr / '\\')" >/dev/null 2>&1 &

# Polls CONDITION (a command) until it holds or the patience runs out.
wait_for() {
  local deadline=$((SECONDS + patience))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.3
  done
}
find_window() {
  window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1)
  [ -n "$window" ]
}
# The window is painted in full once two pictures of it in a row are the same.
settled() {
  import -window "$window" "$window_next" || return 1
  if [ -f "$window_shot" ] && compare -metric AE "$window_shot" "$window_next" null: 2>/dev/null; then
    rm -f "$window_next"
    return 0
  fi
  mv "$window_next" "$window_shot"
  return 1
}

if ! wait_for find_window; then
  echo "Quelmo's window did not show within ${patience}s." >&2
  exit 1
fi
rm -f "$window_shot"
wait_for settled || echo "The window kept changing; its last picture is kept." >&2
desktop=$(xdotool search --name "^$desktop_name - Wine desktop\$" | head -n1)
import -window "$desktop" "$screenshot"
echo "Screenshot of the desktop: $screenshot"
echo "Screenshot of the window:  $window_shot"
if [ -n "$docs" ]; then
  mkdir -p "$root/docs"
  cp "$window_shot" "$root/docs/screenshot.png"
  echo "Copied to docs/screenshot.png"
fi

[ -n "$screenshot_only" ] && exit 0
echo "Quelmo runs (display $DISPLAY). Ctrl+C stops it."
# Returns when Quelmo has ended and Wine with it; waiting in the background lets
# a signal stop the wait at once.
"$server" -w &
wait $!
