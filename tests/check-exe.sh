#!/bin/sh
# The shipped program must be a GUI program of the expected architecture that
# imports only DLLs every Windows has: one file to copy, nothing to install.
set -eu
exe=$1 arch=$2 objdump=$3
fail() { echo "FAIL: $*"; exit 1; }

headers=$($objdump -p "$exe")
case $arch in
  x86) echo "$headers" | grep -q '^Magic.*010b' || fail "not a 32-bit (PE32) image" ;;
  amd64) echo "$headers" | grep -q '^Magic.*020b' || fail "not a 64-bit (PE32+) image" ;;
  *) fail "unknown architecture $arch" ;;
esac
echo "$headers" | grep -q '^Subsystem.*(Windows GUI)' || fail "not a Windows GUI program"

allowed='kernel32.dll user32.dll gdi32.dll shell32.dll advapi32.dll comctl32.dll msvcrt.dll'
imports=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
[ -n "$imports" ] || fail "no imports found"
for dll in $imports; do
  case " $allowed " in
    *" $dll "*) ;;
    *) fail "imports $dll, which is not a system DLL" ;;
  esac
done
echo "ok: $arch GUI program importing only: $(echo $imports)"
