#!/usr/bin/env bash
# Times the wizard against references on loopback and prints one table of
# ratios (the wizard's time over the reference's), each the median and range
# over paired runs, plus peak resident sets. Asserts nothing.
#   tools/bench.sh              10 pairs per row
#   BENCH_RUNS=20 tools/bench.sh
# Needs hyperfine, curl, Xvfb, minisign, b2sum and /usr/bin/time; builds its own Release tree
# (build-bench) whose addresses all point at loopback. Everything it writes
# (a 1 GiB sparse file, downloads) lives in one temporary folder, removed at
# the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${BENCH_RUNS:-10}
build=${BENCH_BUILD_DIR:-$root/build-bench}
jobs=${BENCH_JOBS:-6}
"$root/tools/setup.sh"

for tool in hyperfine curl Xvfb minisign b2sum /usr/bin/time /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "bench.sh: $tool is missing (see tools/packages.txt)" >&2; exit 1; }
done

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILVERN_BENCH=ON \
  -DQUILVERN_SELF_PAD_URL=http://127.0.0.1:9/self-pad.xml \
  -DQUILVERN_PAD_INFO_URL=http://127.0.0.1:9/pad-info/ \
  -DQUILVERN_PROBE_URL_1=http://127.0.0.1:9/robots.txt \
  -DQUILVERN_PROBE_URL_2=http://127.0.0.1:9/robots.txt >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null
wizard=$build/app/quilvern
bench=$build/tools/bench

work=$(mktemp -d "${TMPDIR:-/tmp}/quilvern-bench.XXXXXX")
# The wizard deletes an existing destination before it downloads, as a
# device too: its "no disk" leg writes into memory (tmpfs), never /dev/null.
sink=$(mktemp -d /dev/shm/quilvern-bench.XXXXXX)
server_pid=""
xvfb_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work" "$sink"
}
trap cleanup EXIT
mkdir -p "$work/www" "$work/tmp" "$work/json"
mkdir -m 700 "$work/runtime"
# The wizard's temporary folders and Qt's runtime folder go here too.
export TMPDIR=$work/tmp XDG_RUNTIME_DIR=$work/runtime

"$bench/bench_file_server" "$work/www" >"$work/port" &
server_pid=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")
base=http://127.0.0.1:$port

# The sample PAD file (8 KB with the description the generator adds), two
# 16 MiB ones with the bulk in a description and in the change notes, and a
# 1 GiB update file that takes no disk space (sparse).
/usr/bin/python3 - "$root/samples/sample-pad.xml.in" "$work/www" "$port" <<'EOF'
import random, sys
template, folder, port = sys.argv[1], sys.argv[2], sys.argv[3]
pad = open(template, encoding='utf-8').read().replace('@PORT@', port)
words = 'lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut labore'.split()
rng = random.Random(1)
def prose(size):
    text, length = [], 0
    while length < size:
        word = rng.choice(words)
        text.append(word)
        length += len(word) + 1
    return ' '.join(text)[:size]
def with_description(text, size):
    return text.replace('  <Web_Info>', '  <Program_Descriptions><English><Char_Desc_2000>' + prose(size) +
                        '</Char_Desc_2000></English></Program_Descriptions>\n  <Web_Info>')
small = with_description(pad, 8192 - len(pad) - 100)
open(folder + '/pad.xml', 'w').write(small)
bulk = 16 * 1024 * 1024 - len(pad) - 200
open(folder + '/pad16-description.xml', 'w').write(with_description(pad, bulk))
notes = 'Faster search, a dark theme and fixes for printing.'
open(folder + '/pad16-notes.xml', 'w').write(pad.replace(notes, prose(bulk)))
EOF
truncate -s 1G "$work/www/big.bin"
# Its signature by a key made for this run (minisign's default, prehashed).
minisign -G -W -p "$work/bench.pub" -s "$work/bench.key" >/dev/null
minisign -S -s "$work/bench.key" -m "$work/www/big.bin" >/dev/null
key_line=$(sed -n 2p "$work/bench.pub")
"$bench/bench_verify" "$key_line" "$work/www/big.bin.minisig" "$work/www/big.bin" big.bin ||
  { echo "bench.sh: the signature of big.bin does not verify" >&2; exit 1; }

# A display of our own for the rows that need one.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
display=:$(head -n1 "$work/display")

silent() { echo "$wizard -s -a:Bench -v:2.1.0 -p:$base/$1"; }
# The silent runs must really be up-to-date checks (exit code 0).
for pad in pad.xml pad16-description.xml pad16-notes.xml; do
  QT_QPA_PLATFORM=offscreen $(silent $pad) || { echo "bench.sh: silent check of $pad failed ($?)" >&2; exit 1; }
done

rows=()
# pair NAME ENV WIZARD_COMMAND REFERENCE_COMMAND [PREPARE]: one warm-up
# pair, then $runs pairs, the order swapped every time so that neither side
# always runs on a warmer machine. PREPARE runs untimed before every run.
pair() {
  local name=$1 env=$2 ours=$3 theirs=$4 key=${#rows[@]} i
  local prepare=(--prepare "${5:-true}")
  env $env hyperfine -N --runs 1 "${prepare[@]}" "$ours" "$theirs" >/dev/null 2>&1
  for i in $(seq "$runs"); do
    if (( i % 2 )); then
      env $env hyperfine -N --runs 1 "${prepare[@]}" --export-json "$work/json/$key.$i.json" "$ours" "$theirs" >/dev/null
    else
      env $env hyperfine -N --runs 1 "${prepare[@]}" --export-json "$work/json/$key.$i.json" "$theirs" "$ours" >/dev/null
    fi
  done
  rows+=("$name")
}

offscreen="QT_QPA_PLATFORM=offscreen"
xdisplay="DISPLAY=$display QT_QPA_PLATFORM=xcb"
curl_null() { echo "curl -so /dev/null $base/$1"; }

pair "silent check, 8 KB PAD, offscreen|curl -so /dev/null" "$offscreen" "$(silent pad.xml)" "$(curl_null pad.xml)"
pair "silent check, 8 KB PAD, X display|curl -so /dev/null" "$xdisplay" "$(silent pad.xml)" "$(curl_null pad.xml)"
pair "start to welcome page mapped|bare 496x360 QWidget mapped" "$xdisplay" \
  "$bench/bench_map_wait $wizard -a:Bench -v:1.0 -p:$base/pad.xml" "$bench/bench_map_wait $bench/bench_bare_window"
# Each run starts with no file and no dirty pages of the last one, which the
# disk would otherwise still be writing.
pair "1 GiB download to a file (DownloadFile)|curl -so file" "$offscreen" \
  "$bench/bench_wizard download $base/pad.xml $base/big.bin $work/out-wizard.bin" \
  "curl -so $work/out-curl.bin $base/big.bin" \
  "sh -c 'rm -f $work/out-wizard.bin $work/out-curl.bin; sync'"
rm -f "$work/out-wizard.bin" "$work/out-curl.bin"
pair "1 GiB download to memory (DownloadFile, tmpfs)|curl -so file (same tmpfs)" "$offscreen" \
  "$bench/bench_wizard download $base/pad.xml $base/big.bin $sink/out.bin" "curl -so $sink/out-curl.bin $base/big.bin" \
  "rm -f $sink/out.bin $sink/out-curl.bin"
rm -f "$sink/out.bin" "$sink/out-curl.bin"
# The whole check of a 1 GiB update's signature (the file read from the page
# cache): the wizard's unit, minisign's own check, and BLAKE2b-512 alone.
verify="$bench/bench_verify $key_line $work/www/big.bin.minisig $work/www/big.bin big.bin"
pair "verify the signature of a 1 GiB update|minisign -Vm" "$offscreen" "$verify" \
  "minisign -V -q -P $key_line -m $work/www/big.bin"
pair "verify the signature of a 1 GiB update|b2sum" "$offscreen" "$verify" "b2sum $work/www/big.bin"
pair "silent check, 16 MiB PAD, bulk in description|curl -so /dev/null" "$offscreen" \
  "$(silent pad16-description.xml)" "$(curl_null pad16-description.xml)"
pair "silent check, 16 MiB PAD, bulk in change notes|curl -so /dev/null" "$offscreen" \
  "$(silent pad16-notes.xml)" "$(curl_null pad16-notes.xml)"
# The user's catalogue against none (English in the C locale).
pair "--help in German (catalogue loaded)|--help, C locale" "" "env LANGUAGE=de LANG=C.UTF-8 $wizard --help" \
  "env LANG=C $wizard --help"
pair "silent check, 8 KB PAD, Arabic, offscreen|same, C locale" "$offscreen" \
  "env LANGUAGE=ar LANG=C.UTF-8 $(silent pad.xml)" "env LANG=C $(silent pad.xml)"
map_wait="$bench/bench_map_wait $wizard -a:Bench -v:1.0 -p:$base/pad.xml"
pair "start to welcome page mapped, German|same, C locale" "$xdisplay" \
  "env LANGUAGE=de LANG=C.UTF-8 $map_wait" "env LANG=C $map_wait"

peak() { /usr/bin/time -f %M -o "$work/rss" env "$@" >/dev/null 2>&1 || true; echo "$(( $(tail -n1 "$work/rss") / 1024 ))"; }
idle_kib=$(DISPLAY=$display QT_QPA_PLATFORM=xcb "$bench/bench_map_wait" --settle 1000 $wizard -a:Bench -v:1.0 -p:$base/pad.xml)
bare_kib=$(DISPLAY=$display QT_QPA_PLATFORM=xcb "$bench/bench_map_wait" --settle 1000 "$bench/bench_bare_window")
rss=(
  "silent check, 8 KB PAD, offscreen|$(peak $offscreen $(silent pad.xml))"
  "silent check, 8 KB PAD, X display|$(peak $xdisplay $(silent pad.xml))"
  "welcome page, idle 1 s, X display|$(( ${idle_kib//[^0-9]/} / 1024 ))"
  "bare 496x360 QWidget, idle 1 s, X display|$(( ${bare_kib//[^0-9]/} / 1024 ))"
  "welcome page built offscreen, no download|$(peak $offscreen "$bench/bench_wizard" download $base/pad.xml $base/none.bin $sink/none.bin)"
  "1 GiB download to a file (DownloadFile)|$(peak $offscreen "$bench/bench_wizard" download $base/pad.xml $base/big.bin "$work/out-wizard.bin")"
  "silent check, 16 MiB PAD, bulk in description|$(peak $offscreen $(silent pad16-description.xml))"
  "silent check, 16 MiB PAD, bulk in change notes|$(peak $offscreen $(silent pad16-notes.xml))"
  "curl, 16 MiB PAD|$(peak curl -so /dev/null $base/pad16-notes.xml)"
  "verify the signature of a 1 GiB update|$(peak $offscreen $verify)"
  "minisign -Vm, 1 GiB|$(peak $offscreen minisign -V -q -P "$key_line" -m "$work/www/big.bin")"
)
rm -f "$work/out-wizard.bin"
fill=()
for pad in pad.xml pad16-description.xml pad16-notes.xml; do
  fill+=("$pad|$(QT_QPA_PLATFORM=offscreen "$bench/bench_wizard" fill "$work/www/$pad")")
done

/usr/bin/python3 - "$work/json" "$runs" "${rows[@]}" <<'EOF'
import json, statistics, sys
folder, runs, rows = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
print(f'Quilvern over reference, median (min-max) of {runs} paired runs; medians in ms')
print(f"{'measurement':50} {'reference':30} {'ratio':>22} {'wizard':>9} {'ref':>9}")
for key, row in enumerate(rows):
    name, reference = row.split('|')
    ratios, ours, theirs = [], [], []
    for i in range(1, runs + 1):
        results = json.load(open(f'{folder}/{key}.{i}.json'))['results']
        mine = results[0 if i % 2 else 1]['times'][0]
        other = results[1 if i % 2 else 0]['times'][0]
        ratios.append(mine / other); ours.append(mine); theirs.append(other)
    text = f'{statistics.median(ratios):.2f}x ({min(ratios):.2f}-{max(ratios):.2f})'
    print(f'{name:50} {reference:30} {text:>22} {statistics.median(ours)*1e3:9.1f} {statistics.median(theirs)*1e3:9.1f}')
EOF
echo
echo "Peak resident set (MiB)"
for line in "${rss[@]}"; do printf '%-50s %6s\n' "${line%%|*}" "${line##*|}"; done
echo
echo "Filling the information rows (bench_wizard fill)"
for line in "${fill[@]}"; do printf '%-50s %s\n' "${line%%|*}" "${line##*|}"; done
echo
echo "Binding the catalogue and the first translated text, in a fresh process (bench_catalogue, microseconds)"
for language in de ja ar; do
  times=$(for _ in $(seq 21); do "$bench/bench_catalogue" "$build/share/locale" "$language"; done | sort -n)
  printf '%-50s median %s, max %s\n' "$language" "$(sed -n 11p <<<"$times")" "$(tail -n1 <<<"$times")"
done
