#!/usr/bin/env bash
# Makes (once) a bare Debian system with only the desktop baseline the
# bundle may take from the system, and prints its folder. The systems are
# cached between runs on one machine: a debootstrap takes about half a
# minute, and nothing in the suite writes into them except the bundle
# test's own scratch folder, which it removes.
#   tools/bare_system.sh bookworm|trixie
#   QUILVERN_BARE_CACHE=/some/folder   where the systems are kept
#                                      (default /var/cache/quilvern-bare)
# The packages come from the Debian mirror this machine's apt sources name,
# read here at run time.
set -euo pipefail
suite="${1:?usage: bare_system.sh bookworm|trixie}"
cache="${QUILVERN_BARE_CACHE:-/var/cache/quilvern-bare}"
fail() { echo "bare system: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "debootstrap and chroot need root"

# What every Linux desktop has (see the author's guide): nothing else.
baseline=(libx11-6 libx11-xcb1 libxcb1 libgl1 libegl1 libfontconfig1 libfreetype6 libdbus-1-3
          libxkbcommon0 libxkbcommon-x11-0 fonts-dejavu-core libxrender1 libxext6 libxi6
          libsm6 libice6 locales)
case "$suite" in
  bookworm) baseline+=(libglib2.0-0) ;;
  trixie) baseline+=(libglib2.0-0t64) ;;
  *) fail "unknown suite $suite" ;;
esac

mirror() {
  local uri=""
  if [ -r /etc/apt/sources.list.d/debian.sources ]; then
    # The first URIs of a stanza that is not the security archive.
    uri=$(awk '/^URIs:/ { for (i = 2; i <= NF; i++) if ($i !~ /security/) { print $i; exit } }' \
      /etc/apt/sources.list.d/debian.sources)
  fi
  if [ -z "$uri" ] && [ -r /etc/apt/sources.list ]; then
    uri=$(awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) { print $i; exit } }' \
      /etc/apt/sources.list)
  fi
  [ -n "$uri" ] || fail "no Debian mirror in the apt sources"
  printf '%s\n' "$uri"
}

# The folder's name carries the package list, so a changed baseline makes a
# new system instead of reusing a stale one.
# The window test's languages (C.UTF-8 is built into the C library; a
# newer one ignores LANGUAGE under it).
locales=("de_DE.UTF-8 UTF-8" "ar_EG.UTF-8 UTF-8")
key=$(printf '%s\n' "$suite" "${baseline[@]}" "${locales[@]}" | sha256sum | cut -c1-12)
system="$cache/$suite-$key"
if [ -f "$system/.quilvern-bare-ready" ]; then
  printf '%s\n' "$system"
  exit 0
fi

mkdir -p "$cache"
# One maker at a time per system; a second waits and then finds it ready.
exec {lock}>"$system.lock"
flock "$lock"
if [ -f "$system/.quilvern-bare-ready" ]; then
  printf '%s\n' "$system"
  exit 0
fi
partial="$system.partial"
rm -rf "$partial"
url=$(mirror)
echo "bare system: debootstrap $suite from $url" >&2
include=$(IFS=,; printf '%s' "${baseline[*]}")
debootstrap --variant=minbase --include="$include" "$suite" "$partial" "$url" >"$cache/$suite-$key.log" 2>&1 \
  || { tail -20 "$cache/$suite-$key.log" >&2; fail "debootstrap $suite failed (log: $cache/$suite-$key.log)"; }
printf '%s\n' "${locales[@]}" >"$partial/etc/locale.gen"
chroot "$partial" /usr/sbin/locale-gen >/dev/null || fail "locale-gen failed in $suite"
rm -rf "$partial"/var/cache/apt/archives/*.deb
touch "$partial/.quilvern-bare-ready"
mv "$partial" "$system"
printf '%s\n' "$system"
