#!/usr/bin/env bash
# Sets everything up and runs the wizard against a sample PAD file served on
# this machine (127.0.0.1), announcing version 2.1.0 of "Sample Notes" where
# 2.0 is installed. No internet needed. With a display the wizard opens for
# you to click through; without one it runs under Xvfb in silent mode (the
# window appears because an update is available) and a screenshot of the
# page it reached is saved as build-sample/sample-screenshot.png.
#
# The release is signed with a fresh minisign key made for this run, and the
# wizard gets the public key from a settings file, as an author ships it.
#   SAMPLE_UNSIGNED=1 tools/run_sample.sh   no key, no signatures
#   SAMPLE_TAMPER=1 tools/run_sample.sh     the update is replaced after signing:
#                                           the wizard reports a download error
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"

build="$root/build-sample"
# The sample build's probe and self-check addresses stay on this machine too.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILVERN_TESTS=OFF \
  -DQUILVERN_SELF_PAD_URL=http://127.0.0.1:9/self-pad.xml \
  -DQUILVERN_PROBE_URL_1=http://127.0.0.1:9/robots.txt \
  -DQUILVERN_PROBE_URL_2=http://127.0.0.1:9/robots.txt >/dev/null
cmake --build "$build" -j"$(nproc)" --target quilvern

work=$(mktemp -d)
site=$work/www
mkdir "$site"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
sed "s/@PORT@/$port/g" "$root/samples/sample-pad.xml.in" >"$site/sample-notes-pad.xml"
cp "$root/samples/sample-notes-2.1.0-update.txt" "$root/samples/sample-notes.html" "$site/"
# The settings file the author ships; the key pair stays out of the served folder.
settings=$work/sample-notes.ini
printf '[Quilvern]\n' >"$settings"
if [ "${SAMPLE_UNSIGNED:-0}" != "1" ]; then
  minisign -G -W -p "$work/sample.pub" -s "$work/sample.key" >/dev/null
  minisign -S -s "$work/sample.key" -m "$site/sample-notes-pad.xml" "$site/sample-notes-2.1.0-update.txt" >/dev/null
  printf 'PublicKey=%s\n' "$(sed -n 2p "$work/sample.pub")" >>"$settings"
  echo "Signed the sample with a fresh key: $(head -n1 "$work/sample.pub")"
  if [ "${SAMPLE_TAMPER:-0}" = "1" ]; then
    echo "Replacing the signed update by another file" >"$site/sample-notes-2.1.0-update.txt"
    echo "The update was replaced after signing: the wizard must refuse it"
  fi
fi
/usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site" >"$build/sample-server.log" 2>&1 &
server_pid=$!
for _ in $(seq 50); do
  (echo >/dev/tcp/127.0.0.1/"$port") 2>/dev/null && break
  sleep 0.1
done

args=("-f:$settings" "-a:Sample Notes" "-v:2.0" "-p:http://127.0.0.1:$port/sample-notes-pad.xml")
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting the wizard (PAD file at http://127.0.0.1:$port/sample-notes-pad.xml)"
  status=0
  "$build/app/quilvern" "${args[@]}" || status=$?
  echo "The wizard ended with exit status $status"
else
  echo "No display found: running the wizard under Xvfb in silent mode and taking a screenshot."
  shot="$build/sample-screenshot.png"
  rm -f "$shot"
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    "$0" "${@:2}" -s &
    wizard=$!
    sleep 4
    import -window root "$1"
    kill "$wizard" 2>/dev/null || true
    wait "$wizard" 2>/dev/null || true
  ' "$build/app/quilvern" "$shot" "${args[@]}"
  if [ -f "$shot" ]; then
    echo "Screenshot of the page the wizard reached: $shot"
  else
    echo "No screenshot was taken" >&2
    exit 1
  fi
fi
