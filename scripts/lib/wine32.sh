#!/bin/bash
# Prepares a Wine that runs 32-bit (i686) Windows programs on an x86_64 Debian
# machine whose kernel runs no 32-bit code at all.
#
#   scripts/lib/wine32.sh           prepare what is missing (root: apt-get, binfmt_misc)
#   scripts/lib/wine32.sh --check   exit 0 when everything is in place, change nothing
#   scripts/lib/wine32.sh --env     print shell assignments of wine, server and
#                                   QEMU_LD_PREFIX for the Wine to use; when the
#                                   set-up is missing, those of the plain 64-bit Wine
#                                   and exit 1
#
# The 32-bit half of Debian's Wine runs under qemu-i386 (user mode); the 64-bit
# half (wine64, wineserver64) runs natively. wine64 hands a PE32 program to the
# 32-bit loader it finds beside itself, so one win64 prefix and one wineserver
# hold both halves, and a 64-bit test program can drive the 32-bit Quelmo.exe.
#
# Everything fetched stays under $QUELMO_WINE32_DIR (default /var/cache/quelmo-wine32),
# unpacked, never installed. The only machine-wide change is one binfmt_misc entry,
# "quelmo-i386", that hands i386 ELF files to that qemu-i386; a reboot drops it and
# the next run of this script puts it back.
#
# Layout of the folder (the test wrapper and the desktop test learn it from --env):
#   wine/usr/lib/wine/wine64        the Wine to start (wineserver64 beside it)
#   i386root/                       the i386 libraries, for QEMU_LD_PREFIX
#   qemu/usr/bin/qemu-i386
#
# Why these parts:
#   - Debian 12's own qemu-user 7.2 ignores MAP_FIXED_NOREPLACE (tens of seconds
#     per Wine process start) and reports faults in a form Wine's i386 handler
#     cannot use; qemu-user 10 from bookworm-backports works.
#   - The i386 Wine must be the version of the installed wine64.
#   - The private root needs its own ld.so.cache, or the host's /lib32 libc gets mixed in.
set -euo pipefail

dir=${QUELMO_WINE32_DIR:-/var/cache/quelmo-wine32}
root=$dir/i386root
qemu=$dir/qemu/usr/bin/qemu-i386
tree=$dir/wine
binfmt=quelmo-i386
binfmt_dir=/proc/sys/fs/binfmt_misc
# An i386 ELF executable or shared object, as the kernel sees its first 20 bytes.
elf_magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
elf_mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

log() { echo "wine32: $*" >&2; }

# The i386 half must be the version of the installed wine64.
wine_version() { dpkg-query -W -f='${Version}' wine64 2>/dev/null; }

ready() {
  [ -f "$root/.ready" ] && [ "$(cat "$root/.ready")" = "$(wine_version)" ] &&
    [ -x "$qemu" ] && [ -x "$tree/usr/lib/wine/wine" ] && [ -f "$binfmt_dir/$binfmt" ] && grep -qx 'enabled' "$binfmt_dir/$binfmt" &&
    grep -qx "interpreter $qemu" "$binfmt_dir/$binfmt"
}

case ${1:-} in
  --check)
    ready
    exit ;;
  --env)
    if ready; then
      echo "wine='$tree/usr/lib/wine/wine64' server='$tree/usr/lib/wine/wineserver64'"
      echo "QEMU_LD_PREFIX='$root'; export QEMU_LD_PREFIX"
      exit 0
    fi
    echo "wine=/usr/lib/wine/wine64 server=/usr/lib/wine/wineserver64"
    exit 1 ;;
  '') ;;
  *) echo "usage: $0 [--check | --env]" >&2; exit 2 ;;
esac
ready && exit 0
[ "$(id -u)" = 0 ] || { log "needs root (apt-get, binfmt_misc); run it with sudo"; exit 2; }

mkdir -p "$dir"
exec 9>"$dir/.lock"
flock 9

# ---- where this machine's apt gets Debian from ----
# Prints "URI SUITE" for every deb entry, from one-line and deb822 sources alike.
apt_entries() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    # deb [option=value ...] URI SUITE COMPONENT...
    awk '$1 == "deb" { i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }; print $i, $(i + 1) }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # Stanzas are separated by blank lines; a disabled stanza says "Enabled: no".
    awk 'function flush() { if (deb && enabled) for (u = 1; u <= nu; u++) for (s = 1; s <= ns; s++) print uri[u], suite[s]
                            deb = 0; enabled = 1; nu = 0; ns = 0 }
         BEGIN { enabled = 1 }
         /^[[:space:]]*#/ { next }
         /^[[:space:]]*$/ { flush(); next }
         tolower($1) == "types:" { for (i = 2; i <= NF; i++) if ($i == "deb") deb = 1 }
         tolower($1) == "uris:" { for (i = 2; i <= NF; i++) uri[++nu] = $i }
         tolower($1) == "suites:" { for (i = 2; i <= NF; i++) suite[++ns] = $i }
         tolower($1) == "enabled:" { enabled = (tolower($2) != "no") }
         END { flush() }' "$f"
  done
}
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
mirror=$(apt_entries | awk -v s="$codename" '$2 == s { print $1; exit }')
security=$(apt_entries | awk -v s="$codename-security" '$2 == s { print $1; exit }')
[ -n "$mirror" ] || { log "no Debian archive for $codename in apt's sources"; exit 1; }
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

# ---- the 64-bit Wine, the one half every run needs ----
if ! dpkg-query -W -f='${Status}' wine64 2>/dev/null | grep -q 'install ok installed'; then
  log "installing wine64"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends wine64 >/dev/null
fi

# A private apt of one architecture: its own sources, lists, cache and an empty
# status, so it resolves a full set of packages and leaves the system's apt alone.
private_apt() {  # private_apt ARCH SUITE... -- apt-get arguments
  local arch=$1 state=$dir/apt-$1 suite
  shift
  mkdir -p "$state/lists/partial" "$state/cache/archives/partial"
  [ -f "$state/status" ] || : >"$state/status"
  : >"$state/sources.list"
  while [ "$1" != -- ]; do
    suite=$1
    shift
    case $suite in
      *-security) [ -n "$security" ] && echo "deb [signed-by=$keyring] $security $suite main" ;;
      *) echo "deb [signed-by=$keyring] $mirror $suite main" ;;
    esac >>"$state/sources.list"
  done
  shift
  apt-get -q -o Dir::Etc::sourcelist="$state/sources.list" -o Dir::Etc::sourceparts=- \
    -o Dir::State::Lists="$state/lists" -o Dir::State::status="$state/status" \
    -o Dir::Cache="$state/cache" -o APT::Architecture="$arch" -o APT::Architectures::="$arch" \
    -o Debug::NoLocking=1 -o APT::Sandbox::User=root "$@"
}

# ---- qemu-i386 from backports, unpacked ----
if [ ! -x "$qemu" ]; then
  log "fetching qemu-user from $codename-backports"
  private_apt amd64 "$codename-backports" -- update >/dev/null
  rm -rf "$dir/debs-qemu" "$dir/qemu"
  mkdir -p "$dir/debs-qemu"
  (cd "$dir/debs-qemu" && private_apt amd64 "$codename-backports" -- download "qemu-user/$codename-backports" >/dev/null)
  dpkg-deb -x "$dir"/debs-qemu/qemu-user_*.deb "$dir/qemu"
  rm -rf "$dir/debs-qemu"
  [ -x "$qemu" ] || { log "the qemu-user package holds no qemu-i386"; exit 1; }
fi

# ---- Debian's i386 Wine of the same version, and what it needs, unpacked ----
version=$(wine_version)
if [ ! -f "$root/.ready" ] || [ "$(cat "$root/.ready")" != "$version" ]; then
  log "fetching Debian's i386 Wine and its libraries"
  suites="$codename $codename-updates $codename-security"
  # shellcheck disable=SC2086
  private_apt i386 $suites -- update >/dev/null
  # libwine only recommends the X libraries; the desktop test runs on a real X server.
  x11="libxcomposite1 libxcursor1 libxfixes3 libxi6 libxinerama1 libxrandr2 libxrender1 libxxf86vm1 libxext6"
  # shellcheck disable=SC2086
  packages=$(private_apt i386 $suites -- install -s --no-install-recommends "wine32=$version" "libwine=$version" $x11 |
    awk '/^Inst / { v = $3; gsub(/[()\[\]]/, "", v); print $2 "=" v }')
  [ -n "$packages" ] || { log "no i386 wine32 $version in $mirror"; exit 1; }
  rm -rf "$dir/debs-i386" "$root"
  mkdir -p "$dir/debs-i386" "$root"
  # shellcheck disable=SC2086
  (cd "$dir/debs-i386" && private_apt i386 $suites -- download $packages >/dev/null)
  for deb in "$dir"/debs-i386/*.deb; do dpkg-deb -x "$deb" "$root"; done
  rm -rf "$dir/debs-i386"
  # libwine's install script would make zlib1.dll from MinGW's zlib, marked at
  # offset 64 as a Wine builtin so Wine loads it in place of a native one.
  dll=$root/usr/lib/i386-linux-gnu/wine/i386-windows/zlib1.dll
  cp "$root/usr/i686-w64-mingw32/lib/zlib1.dll" "$dll"
  { printf 'Wine builtin DLL'; head -c 16 /dev/zero; } | dd of="$dll" bs=1 seek=64 conv=notrunc status=none
  printf 'include /etc/ld.so.conf.d/*.conf\n' >"$root/etc/ld.so.conf"
  ldconfig -r "$root"
  echo "$version" >"$root/.ready"
fi

# ---- wine64 with the i386 loader beside it ----
# wine64 looks for the 32-bit loader in its own folder, and each loader finds its
# DLLs relative to itself; Debian's /usr/lib/wine holds only the 64-bit one.
# Copied, not linked: Wine resolves its own path to find those relatives.
if [ ! -x "$tree/usr/lib/wine/wine" ] || ! cmp -s /usr/lib/wine/wine64 "$tree/usr/lib/wine/wine64" ||
  ! cmp -s "$root/usr/lib/wine/wine" "$tree/usr/lib/wine/wine"; then
  rm -rf "$tree"
  mkdir -p "$tree/usr/lib/wine" "$tree/usr/lib/x86_64-linux-gnu" "$tree/usr/lib/i386-linux-gnu" "$tree/usr/share"
  cp /usr/lib/wine/wine64 /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver "$tree/usr/lib/wine/"
  cp "$root/usr/lib/wine/wine" "$tree/usr/lib/wine/wine"
  ln -s /usr/lib/x86_64-linux-gnu/wine "$tree/usr/lib/x86_64-linux-gnu/wine"
  ln -s "$root/usr/lib/i386-linux-gnu/wine" "$tree/usr/lib/i386-linux-gnu/wine"
  ln -s /usr/share/wine "$tree/usr/share/wine"
fi

# ---- the kernel hands i386 ELF files to qemu-i386 ----
# Wine starts its 32-bit processes with execve, so an entry is needed, not just a wrapper.
[ -e "$binfmt_dir/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt_dir"
# The newest entry that matches wins: when another one (an older qemu's, say) claims
# i386 files too, ours is registered again so that it is the newest.
others=
for other in "$binfmt_dir"/*; do
  case ${other##*/} in register | status | "$binfmt") continue ;; esac
  if grep -q '^magic 7f454c4601010100000000000000000002000300' "$other" 2>/dev/null; then
    log "note: ${other##*/} also claims i386 ELF files; $binfmt is made the newest"
    others=yes
  fi
done
if [ -e "$binfmt_dir/$binfmt" ] && { [ -n "$others" ] || ! grep -qx "interpreter $qemu" "$binfmt_dir/$binfmt"; }; then
  echo -1 >"$binfmt_dir/$binfmt"
fi
[ -e "$binfmt_dir/$binfmt" ] || printf '%s' ":$binfmt:M::$elf_magic:$elf_mask:$qemu:" >"$binfmt_dir/register"
echo 1 >"$binfmt_dir/$binfmt"

ready || { log "the set-up is incomplete"; exit 1; }
log "ready in $dir"
