#!/usr/bin/env bash
# Makes the bundle (tools/bundle.sh) and runs it on bare Debian 12 and 13
# systems that hold only the desktop baseline (tools/bare_system.sh, cached
# between runs): unpacked there, run through chroot, with /proc, /dev and
# /sys mounted inside (the loader finds $ORIGIN through /proc/self/exe).
# The X server, the window manager and the web server run outside, all on
# this machine: the bundle's addresses point at loopback, and the PAD files
# and the update are served on 127.0.0.1. In each system:
#   - ldd finds every library of every ELF file in the bundle;
#   - quilvern-padcheck and the silent checks (0 up to date, 1 newer, a
#     signed check verified, a tampered one refused);
#   - the window under Xvfb in English, German and Arabic, Return through an
#     up-to-date run ending with 0, a screenshot of each; the window under
#     a headless weston;
#   - a real download saved through the folder dialog, with LD_DEBUG=libs
#     showing that only the bundle and the baseline are loaded.
#   tools/bundle_test.sh                 both systems
#   BUNDLE_SUITES=bookworm tools/bundle_test.sh   one of them
#   BUNDLE_SHOTS=folder                  where the screenshots go
#                                        (default build-bundle/shots)
# Needs root (debootstrap, mount, chroot): a user who may sudo is asked
# for it; tools/test.sh runs it unless BUNDLE=0.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "bundle test: $*" >&2; exit 1; }
say() { echo "bundle test: $*"; }
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || fail "needs root for debootstrap and chroot (BUNDLE=0 skips it)"
  exec sudo --preserve-env "$0" "$@"
fi

scratch=$(mktemp -d)
mounts=()
pids=()
cleanup() {
  local index
  for ((index = ${#pids[@]} - 1; index >= 0; index--)); do kill "${pids[index]}" 2>/dev/null || true; done
  for ((index = ${#mounts[@]} - 1; index >= 0; index--)); do
    umount "${mounts[index]}" 2>/dev/null || umount -l "${mounts[index]}" 2>/dev/null || true
  done
  [ -n "${inside:-}" ] && [ -d "$inside" ] && rm -rf "$inside"
  rm -rf "$scratch"
}
trap cleanup EXIT

suites=${BUNDLE_SUITES:-bookworm trixie}
# The bare systems (cached after the first run) are made while the bundle
# builds.
makers=()
for suite in $suites; do
  "$root/tools/bare_system.sh" "$suite" >"$scratch/system-$suite" 2>"$scratch/system-$suite.err" &
  makers+=($!)
done
say "making the bundle"
tarball=$("$root/tools/bundle.sh" -DQUILVERN_SELF_PAD_URL= -DQUILVERN_PAD_INFO_URL=http://127.0.0.1:9/pad-info/ \
  -DQUILVERN_PROBE_URL_1=http://127.0.0.1:9/probe-1.txt -DQUILVERN_PROBE_URL_2=http://127.0.0.1:9/probe-2.txt | tail -n1)
[ -f "$tarball" ] || fail "tools/bundle.sh printed no tarball: $tarball"
size=$(stat -c %s "$tarball")
say "$(basename "$tarball"): $((size / 1024)) KiB"
[ "$size" -le $((30 * 1024 * 1024)) ] || fail "the bundle is larger than 30 MiB"
folder=$(basename "$tarball" -linux-x86_64.tar.xz)
version=${folder#quilvern-}
shots="${BUNDLE_SHOTS:-$(dirname "$tarball")/shots}"
mkdir -p "$shots"

# The site: PAD files for this version and a newer one, the update, a
# signed PAD file and one changed after signing.
site="$scratch/www"
mkdir -p "$site"
pad() { printf '<XML_DIZ_INFO><Program_Info><Program_Name>Quilvern</Program_Name><Program_Version>%s</Program_Version></Program_Info><Web_Info><Primary_Download_URL>%s</Primary_Download_URL></Web_Info></XML_DIZ_INFO>\n' "$1" "$2"; }
head -c 300000 /dev/urandom >"$site/quilvern-update.zip"
/usr/bin/python3 - "$site" "$scratch/port" <<'PY' &
import functools, http.server, sys
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
handler = functools.partial(Quiet, directory=sys.argv[1])
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
open(sys.argv[2], "w").write(str(server.server_port))
server.serve_forever()
PY
pids+=($!)
for _ in $(seq 100); do [ -s "$scratch/port" ] && break; sleep 0.05; done
port=$(cat "$scratch/port")
url="http://127.0.0.1:$port"
pad "$version" "$url/quilvern-update.zip" >"$site/current.xml"
pad "$version.1" "$url/quilvern-update.zip" >"$site/newer.xml"
cp "$site/current.xml" "$site/signed.xml"
cp "$site/current.xml" "$site/tampered.xml"
minisign -G -W -p "$scratch/key.pub" -s "$scratch/key.sec" >/dev/null
minisign -S -s "$scratch/key.sec" -m "$site/signed.xml" "$site/tampered.xml" >/dev/null
pad "$version.1" "$url/quilvern-update.zip" >"$site/tampered.xml"

# The display: Xvfb with openbox, outside; its abstract socket reaches the
# chroot.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -dpi 96 -noreset 3>"$scratch/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.05; done
[ -s "$scratch/display" ] || fail "Xvfb did not start"
DISPLAY=":$(head -n1 "$scratch/display")"
export DISPLAY
HOME="$scratch" openbox --sm-disable --startup "touch $scratch/openbox-ready" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 200); do [ -e "$scratch/openbox-ready" ] && break; sleep 0.05; done
[ -e "$scratch/openbox-ready" ] || fail "openbox did not start"

# Waits (up to $2 tenths of a second) for the command in $1 to succeed.
wait_for() {
  local tries=$2
  until eval "$1"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}
# The wizard's visible windows (xdotool sees the chroot's pids as they are).
windows_of() { xdotool search --onlyvisible --pid "$1" 2>/dev/null || true; }
activate() {
  local tries=50
  until [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; do
    xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# Runs a command in the bare system with a clean environment; more
# variables may lead the command (env takes them).
in_system() { "${chroot_env[@]}" "$@"; }
# Starts the wizard's window in the bare system (arguments: a name for its
# files, then variables and the wizard's arguments) and waits for it.
start_window() {
  local name=$1
  shift
  # Not through a function: $! is then the wizard's own process (chroot
  # and env exec it), whose windows xdotool finds.
  "${chroot_env[@]}" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb QUILVERN_DEBUG=1 "$@" 2>"$inside/$name.err" >/dev/null &
  wizard=$!
  window=""
  wait_for '[ -n "$(windows_of "$wizard")" ] || ! kill -0 "$wizard" 2>/dev/null' 300 ||
    fail "$suite: no window within 30 s ($name)"
  window=$(windows_of "$wizard" | head -n1)
  [ -n "$window" ] || fail "$suite: the wizard ended before its window appeared ($name): $(cat "$inside/$name.err")"
  activate "$window" || fail "$suite: the window does not become active ($name)"
}
# Return on the window until the wizard ends; its status in $status.
return_until_end() {
  local tries=60
  while kill -0 "$wizard" 2>/dev/null; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "$suite: Return did not end the wizard ($1): $(tail -n5 "$inside/$1.err")"
    activate "$window" 2>/dev/null && xdotool key --clearmodifiers Return 2>/dev/null
    sleep 0.5
  done
  status=0
  wait "$wizard" || status=$?
}
shoot() {
  sleep 1
  import -window "$window" "$shots/$1.png" || fail "$suite: no screenshot $1"
  say "$suite: screenshot $shots/$1.png"
}

check_system() {
  suite=$1
  system=$(cat "$scratch/system-$suite")
  # A folder of its own: two checkouts may test on one machine at once.
  here=/tmp/bundle-test-$$
  inside="$system$here"
  rm -rf "$inside"
  mkdir -p "$inside/home" "$inside/tmp" "$inside/saved"
  tar -C "$inside" -xJf "$tarball"
  bundle="$here/$folder"
  chroot_env=(chroot "$system" /usr/bin/env -i PATH=/usr/bin:/bin HOME="$here/home" TMPDIR="$here/tmp"
              LANG=C.UTF-8 no_proxy='*')
  for place in proc sys dev; do
    case "$place" in
      proc) mount -t proc proc "$system/proc" ;;
      sys) mount -t sysfs sysfs "$system/sys" ;;
      dev) mount --bind /dev "$system/dev" ;;
    esac
    mounts+=("$system/$place")
  done
  say "$suite: $(in_system ldd --version | sed -n 1p)"

  # Every ELF file's libraries are found, in the bundle or the baseline.
  local file count=0 missing
  while IFS= read -r file; do
    [ "$(head -c4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
    count=$((count + 1))
    missing=$(in_system ldd "${file#"$system"}" 2>&1 | grep -E 'not found|not a dynamic' || true)
    [ -z "$missing" ] || fail "$suite: ${file#"$inside/"}: $missing"
  done < <(find "$inside/$folder" -type f)
  say "$suite: ldd finds every library of the $count ELF files"

  # No display: the PAD check and the silent checks.
  in_system "$bundle/bin/quilvern-padcheck" "$url/current.xml" --installed "$version" >"$inside/padcheck.txt" ||
    fail "$suite: quilvern-padcheck ended with $?"
  grep -q 'not newer: up to date' "$inside/padcheck.txt" || fail "$suite: quilvern-padcheck gave no verdict"
  status=0
  out=$(in_system "$bundle/bin/quilvern" -a:Quilvern "-v:$version" "-p:$url/current.xml" -s 2>&1) || status=$?
  if [ "$status" -ne 0 ] || [ -n "$out" ]; then fail "$suite: silent up-to-date check ended with $status: $out"; fi
  status=0
  out=$(in_system "$bundle/bin/quilvern" -a:Quilvern "-v:$version" "-p:$url/newer.xml" -s 2>&1) || status=$?
  [ "$status" -eq 1 ] || fail "$suite: silent check of a newer version ended with $status: $out"
  printf '[Quilvern]\nPublicKey=%s\n' "$(sed -n 2p "$scratch/key.pub")" >"$inside/signed.ini"
  status=0
  out=$(in_system "$bundle/bin/quilvern" "-f:$here/signed.ini" -a:Quilvern "-v:$version" "-p:$url/signed.xml" -s 2>&1) ||
    status=$?
  [ "$status" -eq 0 ] || fail "$suite: signed silent check ended with $status: $out"
  status=0
  out=$(in_system "$bundle/bin/quilvern" "-f:$here/signed.ini" -a:Quilvern "-v:$version" "-p:$url/tampered.xml" -s 2>&1) ||
    status=$?
  [ "$status" -eq 253 ] || fail "$suite: a PAD file changed after signing ended with $status, not 253: $out"
  # The settings beside the wizard, as the author's guide says to ship them.
  printf '[Quilvern]\nAppName=Quilvern\nVersion=%s\nPadFile=%s\nSilent=1\n' "$version" "$url/newer.xml" \
    >"$inside/$folder/bin/quilvern.ini"
  status=0
  out=$(in_system "$bundle/bin/quilvern" 2>&1) || status=$?
  [ "$status" -eq 1 ] || fail "$suite: with bin/quilvern.ini naming a newer version the wizard ended with $status: $out"
  rm "$inside/$folder/bin/quilvern.ini"
  say "$suite: padcheck 0, silent checks 0 (up to date), 1 (newer), 0 (signed), 253 (changed after signing)," \
    "1 (bin/quilvern.ini)"

  # The window, in English and in German; Return through an up-to-date run.
  local language title
  # Arabic shows the right-to-left layout and the system's font for a
  # script the embedded one lacks.
  for language in en de ar; do
    local words=(LANG=C.UTF-8) expected="Update Wizard"
    [ "$language" = de ] && words=(LANG=de_DE.UTF-8 LANGUAGE=de) && expected="Aktualisierungsassistent"
    [ "$language" = ar ] && words=(LANG=ar_EG.UTF-8 LANGUAGE=ar) && expected="معالج تحديث"
    start_window "window-$language" "${words[@]}" "$bundle/bin/quilvern" -a:Quilvern "-v:$version" "-p:$url/current.xml"
    title=$(xdotool getwindowname "$window")
    # Qt's own texts (the folder dialog's) from the bundle, found through
    # bin/qt.conf: the translator maps its catalogue.
    if [ "$language" != en ]; then
      grep -Eq "$bundle/(bin/\.\./)?share/qt6/translations/qtbase_$language\.qm" "/proc/$wizard/maps" ||
        fail "$suite: Qt's $language catalogue was not loaded from the bundle"
    fi
    [[ "$title" == *"$expected"* ]] || fail "$suite: the $language window is called '$title'"
    shoot "$suite-welcome-$language"
    return_until_end "window-$language"
    [ "$status" -eq 0 ] || fail "$suite: Return through the up-to-date run ($language) ended with $status"
    grep -q 'versions: .*up to date' "$inside/window-$language.err" ||
      fail "$suite: the $language run did not compare the versions: $(tail -n5 "$inside/window-$language.err")"
    say "$suite: window '$title', Return through an up-to-date run ended with 0"
  done

  # Wayland: a headless weston outside, its socket in the system's runtime
  # folder. The client's protocol log shows the titled window and its
  # first picture.
  mkdir -m 700 "$inside/run"
  XDG_RUNTIME_DIR="$inside/run" weston --backend=headless-backend.so --socket=wayland-bundle --idle-time=0 \
    >"$scratch/weston.log" 2>&1 &
  local weston=$!
  pids+=("$weston")
  wait_for '[ -S "$inside/run/wayland-bundle" ]' 100 || fail "$suite: weston did not start: $(tail -n3 "$scratch/weston.log")"
  status=0
  "${chroot_env[@]}" XDG_RUNTIME_DIR="$here/run" WAYLAND_DISPLAY=wayland-bundle QT_QPA_PLATFORM=wayland \
    WAYLAND_DEBUG=client timeout 6 "$bundle/bin/quilvern" -a:Quilvern "-v:$version" "-p:$url/current.xml" \
    >/dev/null 2>"$inside/wayland.err" || status=$?
  [ "$status" -eq 124 ] || fail "$suite: the Wayland window ended with $status: $(grep -v '^\[' "$inside/wayland.err" | tail -n3)"
  grep -q 'xdg_toplevel[@#][0-9]*\.set_title("Quilvern Update Wizard")' "$inside/wayland.err" ||
    fail "$suite: no titled Wayland window: $(grep -v '^\[' "$inside/wayland.err" | tail -n3)"
  grep -q 'wl_surface[@#][0-9]*\.attach(wl_buffer[@#]' "$inside/wayland.err" || fail "$suite: the Wayland window drew nothing"
  kill "$weston" 2>/dev/null || true
  wait "$weston" 2>/dev/null || true
  say "$suite: Wayland: the window 'Quilvern Update Wizard' was drawn under weston"

  # A real download saved through the folder dialog (the libraries loaded
  # on the way recorded).
  start_window download LD_DEBUG=libs LD_DEBUG_OUTPUT="$here/ld" \
    "$bundle/bin/quilvern" -a:Quilvern "-v:$version" "-p:$url/newer.xml"
  local dialog="" tries=40
  while [ -z "$dialog" ]; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "$suite: no folder dialog: $(tail -n5 "$inside/download.err")"
    activate "$window" 2>/dev/null && xdotool key --clearmodifiers Return 2>/dev/null
    sleep 0.5
    dialog=$(windows_of "$wizard" | grep -vx "$window" | head -n1 || true)
  done
  activate "$dialog" || fail "$suite: the folder dialog does not become active"
  sleep 0.3
  xdotool type --delay 10 "$here/saved"
  sleep 0.3
  xdotool key --clearmodifiers Return
  wait_for '[ -f "$inside/saved/quilvern-update.zip" ]' 150 ||
    fail "$suite: the update was not saved: $(tail -n5 "$inside/download.err")"
  wait_for 'cmp -s "$inside/saved/quilvern-update.zip" "$site/quilvern-update.zip"' 50 ||
    fail "$suite: the saved update differs from the served one"
  shoot "$suite-saved"
  return_until_end download
  [ "$status" -eq 0 ] || fail "$suite: the download run ended with $status"
  say "$suite: the update was downloaded and saved through the folder dialog"

  # Only the bundle and the baseline were loaded.
  local baseline loaded outside=""
  baseline=" $(sed -n '/^Libraries taken from the system:/,$p' "$inside/$folder/README" | tail -n +2 | tr '\n' ' ') "
  loaded=$(cat "$inside"/ld.* | sed -n 's/.*calling init: //p' | sort -u)
  grep -Eq "^$bundle/(bin/\.\./)?lib/libcurl.so.4$" <<<"$loaded" || fail "$suite: libcurl was not loaded from the bundle"
  grep -q "^$bundle/bin/../lib/.*quilvern-window.so$" <<<"$loaded" || fail "$suite: the window module was not loaded"
  while IFS= read -r file; do
    [[ "$file" == "$bundle/"* ]] && continue
    [[ "$baseline" == *" $(basename "$file") "* ]] && continue
    outside+=" $file"
  done <<<"$loaded"
  [ -z "$outside" ] || fail "$suite: loaded from outside the bundle and the baseline:$outside"
  say "$suite: LD_DEBUG=libs: $(grep -c "^$bundle/" <<<"$loaded") libraries from the bundle, $(grep -vc "^$bundle/" <<<"$loaded") from the baseline"
  cat "$inside"/ld.* >"$shots/$suite-ld-debug.txt"

  for ((index = ${#mounts[@]} - 1; index >= 0; index--)); do umount "${mounts[index]}"; done
  mounts=()
  rm -rf "$inside"
}

for maker in "${makers[@]}"; do
  wait "$maker" || fail "no bare system: $(cat "$scratch"/system-*.err)"
done
for suite in $suites; do
  check_system "$suite"
done
say "the bundle runs on $suites"
