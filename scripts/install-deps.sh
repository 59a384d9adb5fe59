#!/bin/sh
# Installs, with apt-get, whatever of the build and test tools this machine lacks.
set -eu
packages="cmake g++ g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64 wine64 googletest
xvfb xdotool imagemagick zopfli python3 fonts-wqy-zenhei util-linux zip
xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils"
missing=
for package in $packages; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $package"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
. "$(dirname "$0")/lib/root.sh"
as_root apt-get update -qq
# Through env, so that sudo passes it on.
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
