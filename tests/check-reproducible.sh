#!/bin/sh
# A release must be rebuildable bit for bit: builds PRESET once more in another
# directory (so no build path or time of day may leak in) and compares the
# program and its debug file with the ones given.
set -eu
source_dir=$1 preset=$2 exe=$3
other=$(mktemp -d "${TMPDIR:-/tmp}/quelmo-rebuild.XXXXXX")
trap 'rm -rf "$other"' EXIT
cmake -S "$source_dir" --preset "$preset" -B "$other/build" >/dev/null
cmake --build "$other/build" --target Quelmo -j"$(nproc)" >/dev/null
for file in "$exe" "$exe.debug"; do
  cmp "$file" "$other/build/$(basename "$file")" || { echo "FAIL: $(basename "$file") differs on rebuild"; exit 1; }
done
echo "ok: $(basename "$exe") and its debug file are the same bytes on rebuild"
