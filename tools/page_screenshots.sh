#!/bin/bash
# Screenshots of every page of the wizard a user can reach, for comparing
# how builds look:
#
#   tools/page_screenshots.sh BUILD_DIR OUT_DIR
#
# Runs BUILD_DIR/app/quilvern on private Xvfb displays with openbox against
# loopback servers started here (the PAD files, the update, and the build's
# own probe addresses, read from BUILD_DIR/generated/build_settings.h or
# BUILD_DIR/CMakeCache.txt), and saves a PNG of the wizard's window alone
# (or of its error box) for each page in 8 variants:
#   OUT_DIR/<page>-<light|dark>-<1|2>-<en|ar>.png
# light: QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita; dark: GTK_THEME=Adwaita:dark;
# QT_SCALE_FACTOR 1 or 2; English (LANGUAGE=en LANG=C.UTF-8) or Arabic
# (LANGUAGE=ar LANG=C.UTF-8, as the tests ask for languages). A page is shot once the expected step is
# reached and the window looks the same three times in a row; the pointer is
# kept off the window and nothing blinks, so that runs of one build give the
# same pixels (tools/compare_screenshots.sh compares two folders); only the
# "checking" page, whose busy bar moves, is shot as it is and differs.
#
# It runs in a private mount namespace (as root, or in a user namespace):
# the paths the pages show (the chosen save folder) are the same on every
# run, also while other runs go on. Ends everything it started, within 10
# minutes at most; exit status 0 when every page was shot.
#   PAGE_SHOTS_ONLY=light-1-en,dark-2-ar   only these variants
#   PAGE_SHOTS_RUNS=flow,bad_date          only these runs (see the .py)
#   PAGE_SHOTS_VERBOSE=1                   names each picture as it is saved
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 2 ] || { echo "usage: $0 BUILD_DIR OUT_DIR" >&2; exit 2; }
build=$(cd "$1" && pwd)
[ -x "$build/app/quilvern" ] || { echo "no wizard at $build/app/quilvern" >&2; exit 2; }
mkdir -p "$2"
out=$(cd "$2" && pwd)
for tool in Xvfb openbox xdotool xwininfo import convert unshare; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done
fixed=/tmp/quilvern-page-shots
mkdir -p "$fixed"
namespace=(--mount --propagation private)
[ "$(id -u)" -eq 0 ] || namespace+=(--map-root-user)
exec timeout --kill-after=15 600 unshare "${namespace[@]}" \
  sh -c 'mount -t tmpfs -o mode=0755 quilvern-page-shots "$1" && shift && exec /usr/bin/python3 "$@"' \
  sh "$fixed" "$root/tools/page_screenshots.py" "$root" "$build" "$out" \
  --only "${PAGE_SHOTS_ONLY:-}" --runs "${PAGE_SHOTS_RUNS:-}"
