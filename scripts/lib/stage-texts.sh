#!/bin/sh
# Writes the text files a zip carries into DIR, as Windows reads them. The
# read-mes and the change list, kept in the repository as UTF-8 with LF, become
# UTF-8 with a byte order mark (which every Notepad reads right) and CRLF, with
# @VERSION@ and @ARCH@ filled in. Each .reg file that LIST_REG_FILES (the
# program built from tools/ListRegFiles.cpp) prints is written as Regedit writes
# one (UTF-16 LE with a byte order mark, CRLF), setting the value it prints.
# scripts/package.sh stages the zips with it; tests/check-windows-text.sh checks
# what it writes.
# Usage: stage-texts.sh SOURCE_DIR VERSION win64|win32 DIR LIST_REG_FILES
set -eu
source_dir=$1 version=$2 arch=$3 dir=$4 list_reg_files=$5

case $arch in
  win64) english="for 64-bit Windows" chinese="适用于 64 位 Windows" ;;
  win32) english="for 32-bit Windows" chinese="适用于 32 位 Windows" ;;
  *) echo "stage-texts.sh: unknown architecture $arch" >&2; exit 1 ;;
esac

to_windows() {  # to_windows SOURCE TARGET PLATFORM
  { printf '\357\273\277'
    sed -e "s/@VERSION@/$version/g" -e "s/@ARCH@/$3/g" -e 's/$/\r/' "$source_dir/$1"
  } >"$dir/$2"
}
to_windows packaging/ReadMe.txt ReadMe.txt "$english"
to_windows packaging/ReadMe.zh-CN.txt ReadMe.zh-CN.txt "$chinese"
to_windows CHANGELOG.md Changes.txt "$english"
# NAME SECTION FILE VALUE, one line for each .reg file. Taken whole first: a
# program failing at the head of a pipe would go unnoticed.
reg_files=$("$list_reg_files")
[ -n "$reg_files" ] || { echo "stage-texts.sh: $list_reg_files lists no .reg files" >&2; exit 1; }
printf '%s\n' "$reg_files" | while read -r name section file value; do
  { printf '\377\376'
    printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quelmo\\Quelmo\\%s]\r\n"%s"=dword:%08x\r\n\r\n' \
      "$section" "$name" "$value" | iconv -f UTF-8 -t UTF-16LE
  } >"$dir/$file.reg"
done
