#!/bin/sh
# The text files of a zip must read right in Notepad on every Windows, and in
# Regedit: each .txt UTF-8 with a byte order mark, each .reg UTF-16 LE with one
# (as Regedit writes them); valid in that encoding, with no second mark, every
# line ended by CRLF and no @PLACEHOLDER@ left. A .reg starts with Regedit's
# header line and names the program's settings key, and sets one value: the one
# listed below for its file, to the number listed; every file listed is there.
# Usage: check-windows-text.sh DIR                 the files staged in DIR
#        check-windows-text.sh --stage SOURCE_DIR LIST_REG_FILES
#                                                  stages them first, as scripts/package.sh does
set -eu
usage() { echo "usage: check-windows-text.sh DIR | --stage SOURCE_DIR LIST_REG_FILES" >&2; exit 2; }
[ $# -ge 1 ] || usage
export LC_ALL=C
work=$(mktemp -d "${TMPDIR:-/tmp}/quelmo-text.XXXXXX")
trap 'rm -rf "$work"' EXIT

if [ "$1" = --stage ]; then
  [ $# -eq 3 ] || usage
  source_dir=$2
  version=$(sed -n 's/^project(Quelmo VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
  dir=$work/stage
  mkdir "$dir"
  "$source_dir/scripts/lib/stage-texts.sh" "$source_dir" "$version" win64 "$dir" "$3"
else
  dir=$1
fi

# Each .reg file a zip carries: FILE NAME VALUE. Written out here, not read from
# the sources, so that a file setting the wrong number fails.
reg_files='keep-awake-on Awake 1
keep-awake-off Awake 0
off-at-lock-on OffAtLock 1
off-at-lock-off OffAtLock 0
stay-off-on StayOff 1
stay-off-off StayOff 0
blank-all Blank 1
blank-others Blank 2
blank-off Blank 0'

cr=$(printf '\r')
bom=$(printf '\357\273\277')
key='[HKEY_CURRENT_USER\Software\Quelmo\Quelmo\Property]'
text=$work/text
faults=0
bad() { echo "FAIL: $(basename "$1"): $2"; faults=$((faults + 1)); }
hex() { od -An -tx1 | tr -d ' \n'; }

# FILE, with its decoded text (UTF-8, no mark) in $text.
check_lines() {
  lf=$(tr -cd '\n' <"$text" | wc -c)
  crs=$(tr -cd '\r' <"$text" | wc -c)
  crlf=$(grep -c "$cr\$" "$text" || true)
  [ "$lf" -gt 0 ] && [ "$crs" -eq "$lf" ] && [ "$crlf" -eq "$lf" ] && [ "$(tail -c 1 "$text" | hex)" = 0a ] ||
    bad "$1" "not every line ends with CRLF ($lf LF, $crs CR, $crlf CRLF)"
  ! grep -q "$bom" "$text" || bad "$1" "a second byte order mark"
  ! grep -q '@[A-Z_][A-Z_]*@' "$text" || bad "$1" "a placeholder left: $(grep -o '@[A-Z_][A-Z_]*@' "$text" | head -n 1)"
}

check_txt() {
  [ "$(head -c 3 "$1" | hex)" = efbbbf ] || bad "$1" "no UTF-8 byte order mark"
  tail -c +4 "$1" >"$text"
  iconv -f UTF-8 -t UTF-8 "$text" >/dev/null 2>&1 || bad "$1" "not valid UTF-8"
  check_lines "$1"
}

check_reg() {
  [ "$(head -c 2 "$1" | hex)" = fffe ] || bad "$1" "no UTF-16 LE byte order mark"
  tail -c +3 "$1" | iconv -f UTF-16LE -t UTF-8 >"$text" 2>/dev/null || bad "$1" "not valid UTF-16 LE"
  check_lines "$1"
  [ "$(head -n 1 "$text")" = "Windows Registry Editor Version 5.00$cr" ] || bad "$1" "no Regedit header line"
  grep -qxF "$key$cr" "$text" || bad "$1" "not for the key $key"
  file=$(basename "$1" .reg)
  entry=$(printf '%s\n' "$reg_files" | awk -v file="$file" '$1 == file { print $2, $3 }')
  [ -n "$entry" ] || { bad "$1" "not a file the zips carry"; return 0; }
  name=${entry% *}
  value=$(printf '%08x' "${entry#* }")
  [ "$(grep -c '^"' "$text")" -eq 1 ] || bad "$1" "sets more or fewer values than one"
  grep -qx "\"$name\"=dword:$value$cr" "$text" || bad "$1" "does not set \"$name\" to dword:$value"
}

txt=0 reg=0
for file in "$dir"/*; do
  case $file in
    *.txt) check_txt "$file"; txt=$((txt + 1)) ;;
    *.reg) check_reg "$file"; reg=$((reg + 1)) ;;
  esac
done
[ "$txt" -gt 0 ] && [ "$reg" -gt 0 ] || bad "$dir" "no .txt or no .reg files to check"
for file in $(printf '%s\n' "$reg_files" | awk '{ print $1 }'); do
  [ -f "$dir/$file.reg" ] || bad "$dir" "no $file.reg"
done
[ "$faults" -eq 0 ] || exit 1
echo "ok: $txt .txt files UTF-8 and $reg .reg files UTF-16 LE, each with a byte order mark and CRLF"
