#!/bin/bash
# Builds both release presets, checks them, and makes the files to hand out:
#   build/packages/Quelmo-VERSION-win64.zip   Quelmo.exe, ReadMe.txt, ReadMe.zh-CN.txt, Changes.txt
#                                             (CHANGELOG.md) and the .reg files of each advanced setting,
#                                             for 64-bit Windows
#   build/packages/Quelmo-VERSION-win32.zip   the same for 32-bit Windows
#   build/packages/Quelmo-VERSION-debug.zip   win64/ and win32/ Quelmo.exe.debug, for crash reports
#   build/packages/SHA256SUMS                 sha256sum's list of the three
# The same sources give the same zips, byte for byte: fixed dates (the last
# commit's, or SOURCE_DATE_EPOCH), modes, order and time zone.
#
# QUELMO_PACKAGE_BUILD  folder for the builds and packages (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${QUELMO_PACKAGE_BUILD:-build}
mkdir -p "$out"
out=$(cd "$out" && pwd)

scripts/install-deps.sh

version=$(sed -n 's/^project(Quelmo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package.sh: no project version in CMakeLists.txt" >&2; exit 1; }
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 315532800)}

for preset in release-win64 release-win32; do
  cmake --preset "$preset" -B "$out/$preset" >/dev/null
  cmake --build "$out/$preset" -j"$(nproc)" --target Quelmo
  ctest --test-dir "$out/$preset" --output-on-failure
done
# The .reg files each zip carries, listed from the settings' table by a program
# of the native build, which runs on this machine.
cmake --preset native -B "$out/native" >/dev/null
cmake --build "$out/native" -j"$(nproc)" --target quelmo_list_reg_files
list_reg_files=$out/native/quelmo_list_reg_files
reg_files=$("$list_reg_files" | while read -r _ _ file _; do echo "$file.reg"; done)

packages=$out/packages
stage=$packages/stage
rm -rf "$packages"
mkdir -p "$stage"

# Zip's dates are local time: UTC, so the machine's zone does not show in the bytes.
# No extra attributes (-X) and no folder entries (-D), so only names, dates and data count.
make_zip() {  # make_zip ZIP DIR FILE...
  local zipfile=$1 dir=$2
  shift 2
  (cd "$dir" && chmod 644 "$@" && TZ=UTC touch -d "@$epoch" "$@" &&
    TZ=UTC zip -q -X -D -9 "$zipfile" "$@")
}

for arch in win64 win32; do
  dir=$stage/$arch
  mkdir -p "$dir"
  cp "$out/release-$arch/Quelmo.exe" "$dir/"
  # The texts as Notepad and Regedit read them, checked as they go into the zip.
  scripts/lib/stage-texts.sh "$PWD" "$version" "$arch" "$dir" "$list_reg_files"
  tests/check-windows-text.sh "$dir"
  # shellcheck disable=SC2086
  make_zip "$packages/Quelmo-$version-$arch.zip" "$dir" Quelmo.exe ReadMe.txt ReadMe.zh-CN.txt Changes.txt $reg_files
done

mkdir -p "$stage/debug/win64" "$stage/debug/win32"
cp "$out/release-win64/Quelmo.exe.debug" "$stage/debug/win64/"
cp "$out/release-win32/Quelmo.exe.debug" "$stage/debug/win32/"
make_zip "$packages/Quelmo-$version-debug.zip" "$stage/debug" win64/Quelmo.exe.debug win32/Quelmo.exe.debug
rm -rf "$stage"

(cd "$packages" && sha256sum "Quelmo-$version-win64.zip" "Quelmo-$version-win32.zip" "Quelmo-$version-debug.zip" >SHA256SUMS)
echo "Packages in $packages:"
cat "$packages/SHA256SUMS"
