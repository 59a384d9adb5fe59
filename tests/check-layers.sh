#!/bin/sh
# The program's layers, from the top: app, ui, monitor, platform. A file may
# include its own layer and those below it, never one above; res/resource.h is
# for all. ui takes from monitor only the window-free headers (those that
# include no Windows header and nothing of platform/), such as the hot-key names.
# Usage: check-layers.sh SOURCE_DIR
set -eu
cd "$1"

rank() {
  case $1 in
    app) echo 4 ;;
    ui) echo 3 ;;
    monitor) echo 2 ;;
    platform) echo 1 ;;
    *) echo 0 ;;
  esac
}

window_free() {
  ! grep -qE '^#include (<(windows|shellapi|commctrl)\.h>|"platform/)' "$1"
}

faults=0
checked=0
for file in app/*.h app/*.cpp ui/*.h ui/*.cpp monitor/*.h monitor/*.cpp platform/*.h platform/*.cpp; do
  [ -f "$file" ] || continue
  checked=$((checked + 1))
  from=${file%%/*}
  for header in $(sed -n 's/^#include "\([a-z]*\/[A-Za-z0-9_]*\.h\)".*/\1/p' "$file"); do
    to=${header%%/*}
    [ "$to" = res ] && continue
    if [ "$(rank "$to")" -gt "$(rank "$from")" ]; then
      echo "$file includes $header: $to is above $from" >&2
      faults=$((faults + 1))
    elif [ "$from" = ui ] && [ "$to" = monitor ] && ! window_free "$header"; then
      echo "$file includes $header: ui takes only monitor's window-free headers" >&2
      faults=$((faults + 1))
    fi
  done
done

if [ "$checked" -eq 0 ]; then
  echo "check-layers: no sources under $1" >&2
  exit 1
fi
echo "check-layers: $checked files, $faults includes against the layers"
[ "$faults" -eq 0 ]
