# shellcheck shell=sh disable=SC2154  # wine and server come from the caller
# Sourced by the scripts that run Windows programs in a Wine prefix of their own
# (sh or bash). They set wine and server (as scripts/lib/wine32.sh --env prints
# them) and export WINEPREFIX, WINEARCH=win64 and WINEDEBUG=-all first.
#
# wineprefix_ready [--same-wine]: true when $WINEPREFIX was made in full; with
#   --same-wine, only when $wine made it.
# make_wineprefix [--null-driver] [--fonts REG_FILE]: makes $WINEPREFIX afresh
#   and marks it ready. --null-driver: Wine's null graphics driver, for programs
#   with no display at all. --fonts: the font substitutes in REG_FILE
#   (cmake/cjk-fonts.reg), which the Chinese texts need.
# copy_wineprefix SEED TARGET: makes TARGET a copy of the finished prefix SEED,
#   in which no server may run.
# desktop_wineprefix SEED WORK: WORK made afresh, with WORK/prefix a copy of the
#   build's seed prefix SEED (made first when missing), for a test that gives it
#   a display driver of its own; false when the seed could not be made.
# warm_wineserver: keeps one wineserver and Wine's background processes running
#   for the prefix, so no program of the run pays for a cold start (about a second).
# Wine runs with the caller's DISPLAY: set DISPLAY= on the call to keep X out of it.

wineprefix_ready() {
  [ -f "$WINEPREFIX/.quelmo-ready" ] &&
    { [ "${1:-}" != --same-wine ] || [ "$(cat "$WINEPREFIX/.quelmo-ready")" = "$wine" ]; }
}

# A subshell, so its variables stay its own.
make_wineprefix() (
  null_driver='' fonts=''
  while [ $# -gt 0 ]; do
    case $1 in
      --null-driver) null_driver=yes ;;
      --fonts) fonts=${2:?--fonts needs a .reg file}; shift ;;
      *) echo "make_wineprefix: unknown option $1" >&2; exit 2 ;;
    esac
    shift
  done
  rm -rf "$WINEPREFIX"
  mkdir -p "$(dirname "$WINEPREFIX")"
  # No offers to download Mono or Gecko: nothing here needs them.
  WINEDLLOVERRIDES='mscoree,mshtml=' "$wine" wineboot -i >/dev/null 2>&1 || true
  if [ -n "$null_driver" ]; then
    "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  fi
  if [ -n "$fonts" ]; then
    # A UTF-16 file: reg add mangles the Chinese font names under a non-UTF-8 locale.
    "$wine" regedit /S "Z:$(printf '%s' "$fonts" | tr / '\\')" >/dev/null 2>&1 || true
  fi
  # A program that crashes ends at once with its exception's code: Wine would
  # start its debugger, which waits for ever. A debugger that cannot be started
  # leaves it nothing to wait for; the crash's line still goes to stderr.
  for view in '' 'Wow6432Node\'; do
    "$wine" reg add "HKLM\\Software\\${view}Microsoft\\Windows NT\\CurrentVersion\\AeDebug" /v Debugger \
      /d no-debugger /f >/dev/null 2>&1
  done
  # The first dialog fails while the server that saw a driver change still runs.
  "$server" -w
  # Which Wine made it, for --same-wine.
  echo "$wine" >"$WINEPREFIX/.quelmo-ready"
)

desktop_wineprefix() {
  "$(dirname "$1")/wine-run.sh" --prepare >/dev/null 2>&1 || true
  [ -f "$1/.quelmo-ready" ] || return 1
  rm -rf "$2"
  mkdir -p "$2"
  copy_wineprefix "$1" "$2/prefix"
  # Not a finished headless prefix any more.
  rm -f "$2/prefix/.quelmo-ready"
}

# Neither may inherit the caller's output (or a lock it holds: close that at the
# call), or whoever waits for the end of those waits for them.
warm_wineserver() {
  "$server" -p60 </dev/null >/dev/null 2>&1 || true
  "$wine" wineboot </dev/null >/dev/null 2>&1 || true
}

# The system's program files and tables (nearly all of a 1.3 GB prefix) are hard
# links to the seed's: Wine only reads them, and a dozen prefixes side by side
# then cost megabytes, not gigabytes. Everything else is a copy of its own.
copy_wineprefix() {
  rm -rf "$2"
  cp -al "$1" "$2"
  find "$2" -type f ! \( \( -path "$2/drive_c/windows/*" -o -path "$2/drive_c/Program Files*" \) \
    \( -name '*.dll' -o -name '*.exe' -o -name '*.drv' -o -name '*.sys' -o -name '*.nls' -o -name '*.ocx' \
    -o -name '*.cpl' -o -name '*.acm' -o -name '*.tlb' -o -name '*.vxd' -o -name '*.ax' \) \) \
    -exec sh -c 'for f; do cp -p "$f" "$f.copy" && mv -f "$f.copy" "$f"; done' sh {} +
}
