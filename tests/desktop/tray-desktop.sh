#!/bin/bash
# The tray as a person uses it: a real notification area in Wine's virtual
# desktop on an X server of our own, real mouse clicks on Quelmo's icon, and
# screenshots to find the icon and to see it go.
#
#   tray-desktop.sh QUELMO_EXE PROBE_EXE SEED_PREFIX WORK_DIR
#
# SEED_PREFIX is the build's headless seed prefix (its wine-run.sh makes it);
# this test runs in a copy of it that uses the X11 driver, with a wineserver of
# its own.
set -u
. "$(dirname "$0")/../../scripts/lib/xvfb.sh"
. "$(dirname "$0")/../../scripts/lib/wineprefix.sh"

if [ $# -ne 4 ]; then
  echo "usage: $0 QUELMO_EXE PROBE_EXE SEED_PREFIX WORK_DIR" >&2
  exit 2
fi
exe=$(realpath "$1") probe=$(realpath "$2") seed=$3 work=$4
# The Wine the build's wrapper uses, which runs the i686 program too (wine, server,
# QEMU_LD_PREFIX); the plain 64-bit one when that is not set up.
eval "$("$(dirname "$0")/../../scripts/lib/wine32.sh" --env)"
desktop_name=shell
desktop_size=1024x768
patience=60   # seconds any single wait may take before it counts as failed

for tool in Xvfb xdotool import convert compare realpath "$wine" "$server"; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "desktop tray: FAIL: $tool is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
done

passed=0 failed=0
pass() { passed=$((passed + 1)); echo "desktop tray: PASS $1"; }
fail() { failed=$((failed + 1)); echo "desktop tray: FAIL $1${2:+: $2}"; }
finish() {
  echo "desktop tray: $passed passed, $failed failed"
  [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
  exit $?
}

# ---- a prefix of our own, copied from the build's, with the X11 driver ----
if ! desktop_wineprefix "$seed" "$work"; then
  fail "prepare" "the build's prefix $seed was not made"
  finish
fi
work=$(realpath "$work")
prefix=$work/prefix
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all

xvfb_pid=
cleanup() {
  exec 8>&-   # lets the key holder go
  WINEPREFIX=$prefix "$server" -k >/dev/null 2>&1
  WINEPREFIX=$prefix "$server" -w >/dev/null 2>&1
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$prefix"   # large; the screenshots stay for a look after a failure
}
trap cleanup EXIT
trap 'exit 130' INT TERM

{
  DISPLAY= "$wine" reg delete 'HKCU\Software\Wine\Drivers' /v Graphics /f
  # A fresh profile, and no start-with-Windows entry left by other tests that Wine would start.
  DISPLAY= "$wine" reg delete 'HKCU\Software\Quelmo' /f
  # A 32-bit program writes its machine-wide entry into the registry's 32-bit view.
  for view in 64 32; do
    DISPLAY= "$wine" reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\Run' /v Quelmo /f /reg:$view
  done
} >/dev/null 2>&1
# The next program must meet a server that has seen the driver change.
"$server" -w

# ---- an X server of our own ----
start_xvfb 1280x1024x24 "$work/xvfb.log"
if [ -z "$xvfb_pid" ]; then
  fail "X server" "no Xvfb could start (see $work/xvfb.log)"
  finish
fi

windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }
in_desktop() { "$wine" explorer "/desktop=$desktop_name,$desktop_size" "$@" >>"$work/wine.log" 2>&1; }
# probe WHAT STATE: waits (inside Wine) until the state holds; prints what it saw.
# Its console output has Windows line ends.
probe() {
  "$wine" "$probe" "$desktop_name" "$1" "$2" "$patience" 2>>"$work/wine.log" | tr -d '\r'
  return "${PIPESTATUS[0]}"
}

# The latest screenshot of each stage stays in WORK_DIR.
shot() {
  last_shot=$work/$1.png
  import -window root "$last_shot" 2>>"$work/wine.log"
}
pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: 2>/dev/null; }
# The region of the tray: the right end of the taskbar.
tray_crop() { convert "$1" -crop "${tray_w}x${tray_h}+${tray_x}+${tray_y}" +repage "$2"; }
plain() {
  case $(convert "$1" -format '%@' info: 2>/dev/null) in 0x0*) return 0 ;; *) return 1 ;; esac
}
# WxH+X+Y of the pixels that differ between two crops; empty when none do.
changed_box() {
  local box
  box=$(convert "$1" "$2" -compose difference -composite -threshold 0 -format '%@' info: 2>/dev/null)
  case $box in 0x0*|'') ;; *) echo "$box" ;; esac
}

# ---- the desktop with its taskbar, before Quelmo starts ----
# Wine closes the desktop as soon as no program uses it; the probe holds it
# open while Quelmo starts and ends.
in_desktop "$(windows_path "$probe")" "$desktop_name" hold 290 &
desktop_window=
deadline=$((SECONDS + patience))
while [ -z "$desktop_window" ] && [ $SECONDS -lt $deadline ]; do
  desktop_window=$(xdotool search --name "^$desktop_name - Wine desktop\$" 2>/dev/null | head -n1)
  [ -n "$desktop_window" ] || sleep 0.2
done
if [ -z "$desktop_window" ]; then
  fail "virtual desktop" "no desktop window appeared"
  finish
fi
eval "$(xdotool getwindowgeometry --shell "$desktop_window")"   # X Y WIDTH HEIGHT
dx=$X dy=$Y right=$((X + WIDTH - 1)) bottom=$((Y + HEIGHT - 1))

# The taskbar is drawn once the desktop's bottom corner differs from its top
# corner; its tray area is then one plain colour, as nothing sits in it yet.
taskbar=
deadline=$((SECONDS + patience))
while [ $SECONDS -lt $deadline ]; do
  shot before
  corner=$(pixel "$last_shot" "$right" "$bottom")
  # Not yet painted, the desktop's bottom shows the X server's bare background,
  # as the screen beyond the desktop does: that strip is no taskbar, and an empty
  # tray taken from it would differ as a whole from the real one, not by an icon.
  if [ -n "$corner" ] && [ "$corner" != "$(pixel "$last_shot" "$right" "$dy")" ] &&
    [ "$corner" != "$(pixel "$last_shot" "$((right + 1))" "$bottom")" ]; then
    # Its top: the first row, going up the right edge, of another colour.
    taskbar_top=$(convert "$last_shot" -crop "1x64+$right+$((bottom - 63))" +repage -depth 8 txt:- 2>/dev/null |
      awk -v want="#$corner" -v base=$((bottom - 63)) '
        !/^#/ { split($1, at, /[,:]/); match($0, /#[0-9A-Fa-f]+/); hex[at[2]] = substr($0, RSTART, 7) }
        END { top = 63; for (r = 63; r >= 0 && hex[r] == want; r--) top = r; print base + top }')
    tray_w=200 tray_x=$((right - 199)) tray_y=$taskbar_top tray_h=$((bottom - taskbar_top + 1))
    tray_crop "$last_shot" "$work/tray-empty.png"
    if [ "$tray_h" -ge 8 ] && plain "$work/tray-empty.png"; then taskbar=yes; break; fi
  fi
  sleep 0.5
done
if [ -z "$taskbar" ]; then
  fail "taskbar" "no taskbar with an empty tray at the bottom of the desktop (see $last_shot)"
  finish
fi

# ---- started hidden: only the icon shows ----
in_desktop "$(windows_path "$exe")" hide &
icon= previous=
deadline=$((SECONDS + patience))
while [ $SECONDS -lt $deadline ]; do
  shot started
  tray_crop "$last_shot" "$work/tray-now.png"
  box=$(changed_box "$work/tray-empty.png" "$work/tray-now.png")
  # Wait until the icon is drawn in full: the same box twice running.
  if [ -n "$box" ] && [ "$box" = "$previous" ]; then icon=$box; break; fi
  previous=$box
  sleep 0.3
done
if [ -z "$icon" ]; then
  fail "icon appears in the tray" "nothing changed in the tray area (see $last_shot)"
  finish
fi
IFS='x+' read -r icon_w icon_h icon_x icon_y <<<"$icon"
icon_cx=$((tray_x + icon_x + icon_w / 2)) icon_cy=$((tray_y + icon_y + icon_h / 2))
if [ "$icon_w" -le 32 ] && [ "$icon_h" -le 32 ]; then
  pass "icon appears in the tray (${icon_w}x${icon_h} at $icon_cx,$icon_cy)"
else
  fail "icon appears in the tray" "the change is ${icon_w}x${icon_h}, larger than an icon"
fi
seen=$(probe window hidden) && pass "started with an argument, the window stays hidden" ||
  fail "started with an argument, the window stays hidden" "window: $seen"

# ---- left clicks toggle the window ----
xdotool mousemove "$icon_cx" "$icon_cy" click 1
seen=$(probe window visible) && pass "left click on the icon shows the window" ||
  fail "left click on the icon shows the window" "window: $seen"
# A second press within the double-click time is a double click, which is ignored.
sleep 1
xdotool mousemove "$icon_cx" "$icon_cy" click 1
seen=$(probe window hidden) && pass "next left click hides the window" ||
  fail "next left click hides the window" "window: $seen"

# ---- right click: the menu, and its last item ends the program ----
xdotool mousemove "$icon_cx" "$icon_cy" click 3
if menu=$(probe menu open); then
  read -r menu_l menu_t menu_r menu_b <<<"$menu"
  pass "right click on the icon opens the menu ($menu_l,$menu_t-$menu_r,$menu_b)"
  shot menu
  # Three items of equal height: the middle of the bottom third is "退出".
  xdotool mousemove $((dx + menu_l + 30)) $((dy + menu_b - (menu_b - menu_t) / 6)) click 1
  seen=$(probe process gone) && pass "choosing the menu's exit item ends the program" ||
    fail "choosing the menu's exit item ends the program" "process: $seen"
else
  fail "right click on the icon opens the menu" "menu: $menu"
fi

# ---- the icon is gone: the tray looks as it did before the start ----
gone=
deadline=$((SECONDS + patience))
while [ $SECONDS -lt $deadline ]; do
  shot after
  tray_crop "$last_shot" "$work/tray-now.png"
  if [ -z "$(changed_box "$work/tray-empty.png" "$work/tray-now.png")" ]; then gone=yes; break; fi
  sleep 0.3
done
[ -n "$gone" ] && pass "the icon leaves the tray after exit" ||
  fail "the icon leaves the tray after exit" "the tray area still differs (see $last_shot)"

# ---- another program holds ALT+E: a balloon at the icon says so ----
# The holder lets the key go when its input ends, which closing our end of the pipe does.
release=$work/release-key
rm -f "$release"
mkfifo "$release"
"$wine" "$probe" "$desktop_name" holdkey "$patience" <"$release" >"$work/holder.out" 2>>"$work/wine.log" &
holder_pid=$!
exec 8>"$release"
deadline=$((SECONDS + patience))
until grep -q . "$work/holder.out" 2>/dev/null || [ $SECONDS -ge $deadline ]; do sleep 0.2; done
if grep -q '^held' "$work/holder.out"; then
  # Not with our end of the pipe: the holder would wait for this program's end
  # (its whole patience) before it let the key go.
  in_desktop "$(windows_path "$exe")" hide 8>&- &
  if balloon=$(probe balloon shown); then
    pass "with ALT+E taken, a balloon at the icon says so ($balloon)"
    shot balloon
  else
    shot balloon
    fail "with ALT+E taken, a balloon at the icon says so" "balloon: $balloon (see $last_shot)"
  fi
  seen=$(probe window hidden) && pass "with ALT+E taken, the program runs on hidden" ||
    fail "with ALT+E taken, the program runs on hidden" "window: $seen"
else
  fail "another program holds ALT+E" "holder: $(tr -d '\r' <"$work/holder.out")"
fi
exec 8>&-
wait "$holder_pid" || fail "the key holder" "it ended badly: $(tr -d '\r' <"$work/holder.out")"
# That balloon goes by itself; until then it covers part of the menu, and a
# click meant for the menu would land on the balloon.
probe balloon gone >/dev/null

# ---- a lock that fails (Wine's always does) is not kept from the user ----
# "Lock" is read when the display goes off, so the running program takes it now.
DISPLAY= "$wine" reg add 'HKCU\Software\Quelmo\Quelmo\Property' /v Lock /t REG_DWORD /d 1 /f >/dev/null 2>&1
xdotool mousemove "$icon_cx" "$icon_cy" click 3
if menu=$(probe menu open); then
  read -r menu_l menu_t menu_r menu_b <<<"$menu"
  # The middle of the top third: "关闭显示器(...)".
  xdotool mousemove $((dx + menu_l + 30)) $((dy + menu_t + (menu_b - menu_t) / 6)) click 1
  if balloon=$(probe lockballoon shown); then
    pass "a failed lock: a balloon at the icon says so ($balloon)"
    shot lock-balloon
  else
    shot lock-balloon
    fail "a failed lock: a balloon at the icon says so" "balloon: $balloon (see $last_shot)"
  fi
else
  fail "right click on the icon opens the menu, for the display-off item" "menu: $menu"
fi

finish
