#!/bin/bash
# The wizard's window as desktops see it, on X11 and on Wayland:
#
#   tools/desktop_window_check.sh [build-folder] [screenshot-folder]
#
# X11 (Xvfb with openbox): the size hints are fixed at 496x360 (minimum =
# maximum), the window manager offers no maximize, the window has an icon
# and its class. Wayland (a headless Weston): the window maps, survives a
# maximize request (made as the title bar's button makes it, by the test
# plugin maximize_request) and keeps its size; a screenshot of it is saved.
# Everything runs on private displays and talks only to 127.0.0.1. Exit
# status 0 when every check holds.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-dev}" && pwd)
shots=${2:-}
wizard="$build/app/quilvern"
plugins="$build/test-plugins"
[ -x "$wizard" ] || { echo "no wizard at $wizard" >&2; exit 2; }
[ -e "$plugins/generic/libmaximize_request.so" ] || { echo "no test plugin in $plugins (a build with the tests)" >&2; exit 2; }

scratch=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
failures=0
check() {  # check "what" condition-status
  if [ "$2" -eq 0 ]; then echo "  ok   $1"; else echo "  FAIL $1"; failures=$((failures + 1)); fi
}

# The sample PAD file, served on loopback.
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
sed "s/@PORT@/$port/g" "$root/samples/sample-pad.xml.in" >"$scratch/pad.xml"
cp "$root/samples/sample-notes-2.1.0-update.txt" "$scratch/"
/usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory "$scratch" >/dev/null 2>"$scratch/server.log" &
pids+=($!)
mkdir -p "$scratch/home/Downloads" "$scratch/runtime"
chmod 700 "$scratch/runtime"
args=("-a:Sample Notes" "-v:2.0" "-p:http://127.0.0.1:$port/pad.xml")

echo "X11: Xvfb with openbox"
exec 3<> "$scratch/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$scratch/displayfd" ] && break; sleep 0.1; done
display=":$(head -1 "$scratch/displayfd")"
DISPLAY=$display openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
DISPLAY=$display HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" "$wizard" "${args[@]}" &
wizard_pid=$!
pids+=($wizard_pid)
window=""
for _ in $(seq 50); do
  window=$(DISPLAY=$display xdotool search --onlyvisible --name "Quilvern Update Wizard" 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
check "the window appears" "$([ -n "$window" ]; echo $?)"
if [ -n "$window" ]; then
  hints=$(DISPLAY=$display xprop -id "$window" WM_NORMAL_HINTS)
  printf '%s\n' "$hints"
  check "minimum size 496x360" "$(grep -q 'program specified minimum size: 496 by 360' <<<"$hints"; echo $?)"
  check "maximum size 496x360" "$(grep -q 'program specified maximum size: 496 by 360' <<<"$hints"; echo $?)"
  actions=$(DISPLAY=$display xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)
  printf '%s\n' "$actions"
  check "the window manager offers no maximize" "$(! grep -q MAXIMIZE <<<"$actions"; echo $?)"
  icon=$(DISPLAY=$display xprop -id "$window" _NET_WM_ICON | head -1)
  check "the window has an icon (_NET_WM_ICON)" "$(grep -q 'Icon (' <<<"$icon"; echo $?)"
  class=$(DISPLAY=$display xprop -id "$window" WM_CLASS)
  printf '%s\n' "$class"
  check "its class names it" "$(grep -q '"quilvern", "Quilvern"' <<<"$class"; echo $?)"
fi
kill "$wizard_pid" 2>/dev/null
wait "$wizard_pid" 2>/dev/null

# The keyboard alone, with the window active: Alt+N is Next, the folder
# dialog takes Enter, Escape on the finish page closes as Finish does;
# another run ends with Alt+C, Cancel.
shot() { [ -n "$shots" ] && DISPLAY=$display import -window root "$shots/keyboard-$1.png"; }
keys() {
  local id=""
  for _ in $(seq 50); do
    id=$(DISPLAY=$display xdotool search --onlyvisible --pid "$wizard_pid" --name "Quilvern Update Wizard" 2>/dev/null | head -1)
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] && DISPLAY=$display xdotool windowactivate --sync "$id" key --clearmodifiers "$@"
}
DISPLAY=$display HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" "$wizard" "${args[@]}" &
wizard_pid=$!
sleep 1.5; shot 1-welcome
keys alt+n; sleep 1.5; shot 2-newer
check "Alt+N fetches the PAD file" "$(grep -q 'GET /pad.xml' "$scratch/server.log"; echo $?)"
keys alt+n; sleep 2.5; shot 3-folder-dialog
DISPLAY=$display xdotool key Return; sleep 1.5; shot 4-finish
check "the update is saved in the download folder" \
  "$([ -f "$scratch/home/Downloads/sample-notes-2.1.0-update.txt" ]; echo $?)"
keys Escape; sleep 1
status=$(wait "$wizard_pid"; echo $?)
check "Escape on the finish page ends the wizard with 0 (status $status)" "$([ "$status" -eq 0 ]; echo $?)"
DISPLAY=$display HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" "$wizard" "${args[@]}" &
wizard_pid=$!
sleep 1.5; keys alt+c; sleep 1
status=$(if kill -0 "$wizard_pid" 2>/dev/null; then echo running; else wait "$wizard_pid"; echo $?; fi)
check "Alt+C cancels, with 0 (status $status)" "$([ "$status" = 0 ]; echo $?)"

echo "Wayland: headless Weston"
XDG_RUNTIME_DIR="$scratch/runtime" weston --backend=headless-backend.so --use-pixman --socket=quilvern-check \
  --width=1024 --height=768 --idle-time=0 --debug >"$scratch/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -S "$scratch/runtime/quilvern-check" ] && break; sleep 0.1; done
env -u DISPLAY XDG_RUNTIME_DIR="$scratch/runtime" WAYLAND_DISPLAY=quilvern-check QT_QPA_PLATFORM=wayland \
  HOME="$scratch/home" QT_PLUGIN_PATH="$plugins" QT_QPA_GENERIC_PLUGINS=maximizerequest \
  "$wizard" "${args[@]}" 2>"$scratch/wayland.err" &
wizard_pid=$!
pids+=($wizard_pid)
sleep 5
running=$(kill -0 "$wizard_pid" 2>/dev/null; echo $?)
cat "$scratch/wayland.err"
check "the wizard survives a maximize request" "$running"
check "and keeps its size and normal state" "$(grep -q 'maximize-request: 496x360 state 0' "$scratch/wayland.err"; echo $?)"
if [ -n "$shots" ] && [ "$running" -eq 0 ]; then
  (cd "$scratch" && XDG_RUNTIME_DIR="$scratch/runtime" WAYLAND_DISPLAY=quilvern-check timeout 10 weston-screenshooter)
  shot=$(ls "$scratch"/wayland-screenshot-*.png 2>/dev/null | head -1)
  [ -n "$shot" ] && cp "$shot" "$shots/wayland-after-maximize-request.png" && echo "screenshot: $shots/wayland-after-maximize-request.png"
fi
kill "$wizard_pid" 2>/dev/null

[ "$failures" -eq 0 ] && echo "all checks hold" || echo "$failures check(s) failed"
[ "$failures" -eq 0 ]
