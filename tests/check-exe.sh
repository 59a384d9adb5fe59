#!/bin/sh
# The shipped program must be a GUI program of the expected architecture that
# imports only DLLs every Windows has (one file to copy, nothing to install)
# and takes from its own folders, never from beside the program; declares
# Windows 7 as its minimum, carries no debug information, and stays within its
# size budget: a compiler or library change that drags a runtime back in fails
# here rather than slipping into a release. Folding sections together
# must not make code writable or constants writable.
set -eu
exe=$1 arch=$2 objdump=$3
# 72 KiB; the aim stays 68 KiB (69,632 bytes).
max_bytes=73728
fail() { echo "FAIL: $*"; exit 1; }

headers=$($objdump -p "$exe")
field() { echo "$headers" | sed -n "s|^$1[[:space:]]*||p" | head -n1; }

case $arch in
  x86) [ "$(field Magic)" = "010b	(PE32)" ] || fail "not a 32-bit (PE32) image" ;;
  amd64) [ "$(field Magic)" = "020b	(PE32+)" ] || fail "not a 64-bit (PE32+) image" ;;
  *) fail "unknown architecture $arch" ;;
esac
echo "$headers" | grep -q '^Subsystem.*(Windows GUI)' || fail "not a Windows GUI program"
for version in OSystem Subsystem; do
  [ "$(field "Major${version}Version")" = 6 ] && [ "$(field "Minor${version}Version")" = 1 ] ||
    fail "the minimum ${version} version is not 6.1 (Windows 7)"
done
echo "$headers" | grep -q 'TERMINAL_SERVICE_AWARE' || fail "not marked terminal-server aware"
[ "$(field Time/Date)" = "Thu Jan  1 00:00:00 1970" ] || fail "the header carries a build time"

# Windows looks for an imported DLL in the program's folder first, unless it is
# a KnownDLL (Session Manager\KnownDLLs, which Windows 7 and later list with all
# of these but comctl32.dll) or the manifest binds it to a side-by-side copy
# (comctl32.dll, Common Controls 6). A DLL dropped beside the program, in a
# download folder say, would otherwise run inside it: any other DLL is loaded
# at run time from the system folder (platform/SystemLibrary.h).
allowed='kernel32.dll user32.dll gdi32.dll shell32.dll ole32.dll advapi32.dll msvcrt.dll comctl32.dll'
imports=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
[ -n "$imports" ] || fail "no imports found"
for dll in $imports; do
  case " $allowed " in
    *" $dll "*) ;;
    *) fail "imports $dll, which Windows would look for beside the program first" ;;
  esac
done

debug_sections=$($objdump -h "$exe" | awk '$2 ~ /^\.(debug|zdebug|stab)/ {print $2}')
[ -z "$debug_sections" ] || fail "carries debug sections: $(echo $debug_sections)"
[ -s "$exe.debug" ] || fail "no debug file $exe.debug beside the program"

# objdump -h prints each section's flags on the line after its name: CODE for an
# executable section (code or execute permission), READONLY for one without
# write permission.
sections=$($objdump -h "$exe" | awk '$1 ~ /^[0-9]+$/ {name = $2; next} name != "" {print name, $0; name = ""}')
[ -n "$sections" ] || fail "no sections found"
writable_code=$(echo "$sections" | awk '/CODE/ && !/READONLY/ {print $1}')
[ -z "$writable_code" ] || fail "sections both executable and writable: $(echo $writable_code)"
echo "$sections" | grep -q '^\.rdata .*READONLY' || fail ".rdata is missing or writable"

# No thread-local storage: the program's own entry point sets none up, so the
# program carries no TLS directory, which would have the loader lay out .tls,
# nor thread-local data, nor anything in .CRT (initialisers, TLS callbacks)
# that only MinGW's start-up code would run.
echo "$headers" | awk '/Thread Storage Directory/ {exit !($3 ~ /^0+$/ && $4 ~ /^0+$/)}' ||
  fail "carries a TLS directory"
symbols=$($objdump -t "$exe.debug")
symbol() { echo "$symbols" | awk -v name="$1" '$NF == name {print $(NF - 1); exit}'; }
for range in tls_start__:tls_end__ crt_xc_start__:crt_xt_end__; do
  start=$(symbol "___${range%%:*}") end=$(symbol "___${range#*:}")
  [ -n "$start" ] && [ -n "$end" ] || fail "no ___${range%%:*} and ___${range#*:} in $exe.debug"
  [ $(($end - $start)) -eq 0 ] ||
    fail "$(($end - $start)) bytes between ___${range%%:*} and ___${range#*:}: thread-local data or start-up tables that nothing sets up"
done

bytes=$(wc -c <"$exe")
[ "$bytes" -le "$max_bytes" ] || fail "$bytes bytes, over the budget of $max_bytes"
echo "ok: $arch GUI program for Windows 7 and later, $bytes bytes, no writable code, no thread-local storage, importing only: $(echo $imports)"
