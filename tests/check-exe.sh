#!/bin/sh
# The shipped program must be a GUI program of the expected architecture that
# imports only DLLs every Windows has (one file to copy, nothing to install),
# declares Windows 7 as its minimum, carries no debug information, and stays
# within its size budget: a compiler or library change that drags a runtime back
# in fails here rather than slipping into a release. Folding sections together
# must not make code writable or constants writable, nor put thread-local data
# where the loader would not find it.
set -eu
exe=$1 arch=$2 objdump=$3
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

allowed='kernel32.dll user32.dll gdi32.dll shell32.dll ole32.dll advapi32.dll comctl32.dll wtsapi32.dll powrprof.dll msvcrt.dll'
imports=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
[ -n "$imports" ] || fail "no imports found"
for dll in $imports; do
  case " $allowed " in
    *" $dll "*) ;;
    *) fail "imports $dll, which is not a system DLL" ;;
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

# The folded .tls holds the runtime's two markers, a pointer's room each, and no
# thread-local data of ours, which the loader would copy from the wrong place.
case $arch in
  x86) tls_expected=8 ;;
  amd64) tls_expected=16 ;;
esac
symbols=$($objdump -t "$exe.debug")
symbol() { echo "$symbols" | awk -v name="$1" '$NF == name {print $(NF - 1); exit}'; }
tls_start=$(symbol ___tls_start__) tls_end=$(symbol ___tls_end__)
[ -n "$tls_start" ] && [ -n "$tls_end" ] || fail "no ___tls_start__ and ___tls_end__ in $exe.debug"
tls_bytes=$(($tls_end - $tls_start))
[ "$tls_bytes" -eq "$tls_expected" ] ||
  fail ".tls holds $tls_bytes bytes, not the runtime's $tls_expected: thread-local data of our own"

bytes=$(wc -c <"$exe")
[ "$bytes" -le "$max_bytes" ] || fail "$bytes bytes, over the budget of $max_bytes"
echo "ok: $arch GUI program for Windows 7 and later, $bytes bytes, no writable code, .tls of $tls_bytes bytes, importing only: $(echo $imports)"
