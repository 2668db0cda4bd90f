#!/usr/bin/env bash
# Builds a Release tree, installs it into a scratch prefix, makes the Debian
# package, checks its fields and lintian, unpacks it and runs the unpacked
# programs against a PAD file served on 127.0.0.1. Nothing leaves loopback:
# the package built here points every address of the build at 127.0.0.1.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${PACKAGE_BUILD_DIR:-$root/build-package}"
scratch=$(mktemp -d)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "package test: $*" >&2; exit 1; }

echo "package test: manual pages"
mandoc -T lint -W warning "$root"/man/*.1 || fail "mandoc found problems in the manual pages"

echo "package test: Release build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILVERN_TESTS=OFF \
  -DQUILVERN_SELF_PAD_URL= \
  -DQUILVERN_PAD_INFO_URL=http://127.0.0.1:9/pad-info/ \
  -DQUILVERN_PROBE_URL_1=http://127.0.0.1:9/probe-1.txt \
  -DQUILVERN_PROBE_URL_2=http://127.0.0.1:9/probe-2.txt >/dev/null
cmake --build "$build" -j"${PACKAGE_JOBS:-6}" --target quilvern quilvern-padcheck quilvern_compressed_docs >/dev/null

echo "package test: cmake --install"
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/quilvern bin/quilvern-padcheck share/man/man1/quilvern.1.gz share/man/man1/quilvern-padcheck.1.gz \
            share/doc/quilvern/LICENSE share/doc/quilvern/LICENSE.font share/doc/quilvern/copyright \
            share/doc/quilvern/authors.md \
            share/locale/de/LC_MESSAGES/quilvern.mo share/locale/ar/LC_MESSAGES/quilvern.mo \
            share/applications/quilvern.desktop share/icons/hicolor/scalable/apps/quilvern.svg; do
  [ -e "$prefix/$file" ] || fail "cmake --install did not install $file"
done
find "$prefix/lib" -path '*/quilvern/quilvern-window.so' | grep -q . || fail "cmake --install did not install the window module"

echo "package test: cpack -G DEB"
(cd "$build" && rm -f quilvern_*.deb && cpack -G DEB >/dev/null) || fail "cpack failed"
deb=$(ls "$build"/quilvern_*_amd64.deb)
info=$(dpkg-deb -I "$deb")
depends=$(printf '%s\n' "$info" | sed -n 's/^ Depends: //p')
for library in libqt6widgets6 libqt6gui6 libqt6core6 libcurl4 libelf1 libsodium23 qt6-qpa-plugins; do
  [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
recommends=$(printf '%s\n' "$info" | sed -n 's/^ Recommends: //p')
for package in qt6-wayland qt6-translations-l10n fonts-noto-cjk fonts-dejavu-core fonts-noto-core; do
  [[ "$recommends" == *"$package"* ]] || fail "Recommends lacks $package: $recommends"
done
desktop-file-validate "$prefix/share/applications/quilvern.desktop" || fail "the desktop file is not valid"
printf '%s\n' "$info" | grep -q '^ Section: utils' || fail "no Section field"
printf '%s\n' "$info" | grep -q '^ Maintainer: ' || fail "no Maintainer field"

echo "package test: lintian"
# Lintian runs as root here (containers, CI); it only reads the package.
status=0
lintian_out=$(lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1) || status=$?
lintian_out=$(printf '%s\n' "$lintian_out" | grep -v '^running with root privileges' || true)
[ -z "$lintian_out" ] || printf '%s\n' "$lintian_out"
[ "$status" -eq 0 ] || fail "lintian found errors"

echo "package test: the unpacked programs"
unpacked="$scratch/unpacked"
dpkg-deb -x "$deb" "$unpacked"
wizard="$unpacked/usr/bin/quilvern"
# The manual page names the author's guide by its place in the package.
grep -qF /usr/share/doc/quilvern/authors.md "$root/man/quilvern.1" || fail "the manual page does not name the guide"
[ -s "$unpacked/usr/share/doc/quilvern/authors.md" ] || fail "the package lacks /usr/share/doc/quilvern/authors.md"
padcheck="$unpacked/usr/bin/quilvern-padcheck"
# The project's version, as CPack wrote it into the package (no epoch, no
# Debian revision is set); the binary must carry and print the same.
version=$(dpkg-deb -f "$deb" Version)
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "package version $version is not four numbers"
readelf -n "$wizard" | grep -qF "\"version\":\"$version\"" || fail "the unpacked quilvern carries no file version $version"

# Neither a version query nor a silent check may need a display: they run the
# way a cron job or a program's start-up would, with no display at all.
headless=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
status=0
"${headless[@]}" "$wizard" --version >"$scratch/version.out" 2>"$scratch/version.err" || status=$?
[ "$status" -eq 0 ] || fail "quilvern --version ended with $status: $(cat "$scratch/version.err")"
printf 'quilvern %s\n' "$version" | cmp -s - "$scratch/version.out" ||
  fail "quilvern --version printed '$(cat "$scratch/version.out")', not 'quilvern $version'"
[ ! -s "$scratch/version.err" ] || fail "quilvern --version wrote to stderr: $(cat "$scratch/version.err")"
# The catalogues are found relative to the unpacked program.
"${headless[@]}" LANGUAGE=de LANG=C.UTF-8 "$wizard" --help | grep -q '^Aufruf: quilvern' ||
  fail "quilvern --help does not speak German with LANGUAGE=de"

mkdir -p "$scratch/www" "$scratch/tmp"
cat >"$scratch/www/pad.xml" <<PAD
<XML_DIZ_INFO><Program_Info><Program_Version>$version</Program_Version></Program_Info>
<Web_Info><Primary_Download_URL>http://127.0.0.1:9/quilvern.zip</Primary_Download_URL></Web_Info></XML_DIZ_INFO>
PAD
/usr/bin/python3 - "$scratch/www" "$scratch/port" <<'PY' &
import functools, http.server, sys
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
handler = functools.partial(Quiet, directory=sys.argv[1])
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
open(sys.argv[2], "w").write(str(server.server_port))
server.serve_forever()
PY
server_pid=$!
for _ in $(seq 100); do [ -s "$scratch/port" ] && break; sleep 0.05; done
port=$(cat "$scratch/port")
pad="http://127.0.0.1:$port/pad.xml"

status=0
out=$(cd "$scratch" && TMPDIR="$scratch/tmp" no_proxy='*' timeout 60 "${headless[@]}" "$wizard" -a:Quilvern "-v:$version" "-p:$pad" -s 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "silent up-to-date check ended with $status"
[ -z "$out" ] || fail "silent check printed: $out"
# The same check without a PAD file and without probes to reach: it really
# checked (254, no connection), it did not just end for lack of settings.
status=0
(cd "$scratch" && TMPDIR="$scratch/tmp" no_proxy='*' timeout 60 "${headless[@]}" "$wizard" -a:Quilvern "-v:$version" \
  "-p:http://127.0.0.1:$port/missing.xml" -s >/dev/null 2>&1) || status=$?
[ "$status" -eq 254 ] || fail "silent check without a PAD file ended with $status, not 254"

# An update: the window appears, from the unpacked window module (the wizard
# then waits for the user until the timeout ends it).
sed "s/<Program_Version>$version</<Program_Version>$version.1</" "$scratch/www/pad.xml" >"$scratch/www/newer.xml"
status=0
(cd "$scratch" && QT_QPA_PLATFORM=offscreen TMPDIR="$scratch/tmp" no_proxy='*' LD_DEBUG=libs LD_DEBUG_OUTPUT="$scratch/ld" \
  timeout 5 "$wizard" -a:Quilvern "-v:$version" "-p:http://127.0.0.1:$port/newer.xml" -s >/dev/null 2>&1) || status=$?
[ "$status" -eq 124 ] || fail "silent check finding an update ended with $status instead of showing the window"
grep -q "calling init: $unpacked/usr/bin/../lib/.*quilvern-window.so" "$scratch"/ld.* ||
  fail "the window did not come from the unpacked module"

status=0
no_proxy='*' TMPDIR="$scratch/tmp" "$padcheck" "$pad" --installed "$version" >"$scratch/padcheck.txt" || status=$?
[ "$status" -eq 0 ] || fail "quilvern-padcheck ended with $status"
grep -q 'not newer: up to date' "$scratch/padcheck.txt" || fail "quilvern-padcheck gave no verdict"
# The PAD file's download address is a closed loopback port: --probe says so.
status=0
no_proxy='*' TMPDIR="$scratch/tmp" "$padcheck" "$pad" --probe --json >"$scratch/probe.json" || status=$?
[ "$status" -eq 1 ] || fail "quilvern-padcheck --probe ended with $status, not 1"
grep -q '"kind": "download-fails"' "$scratch/probe.json" || fail "quilvern-padcheck --probe gave no download-fails warning"
echo "package test: $(basename "$deb") (file version $version) built, linted and run"
