#!/usr/bin/env bash
# Builds every libFuzzer target with clang and runs each for a bounded time
# (default 20 s; give more for a longer run: tools/fuzz.sh 600). Fails on
# any crash, leak, timeout or sanitizer report. As many run at once as
# there are processors.
set -euo pipefail
seconds=${1:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILVERN_FUZZ=ON -DQUILVERN_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzzers

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One target: its corpus, its run, its report in $work/$target.out; a
# failed run leaves $work/$target.failed.
fuzz_one() {
  local target=$1
  local corpus="$work/$target"
  mkdir -p "$corpus"
  local seeds="$root/fuzz/corpus/$target"
  [ -d "$seeds" ] && cp -r "$seeds/." "$corpus/"
  # The tests' fixtures seed the targets that read the same files.
  case "$target" in
    file_version_fuzz) cp "$root/tests/fileversion/fixtures/"* "$corpus/" ;;
    pad_fields_fuzz | padcheck_report_fuzz) cp "$root/tests/pad/fixtures/"* "$corpus/" ;;
  esac
  # Seeds cut from system files are made here, not kept in the repository.
  [ -x "$root/fuzz/corpus/$target.seed.sh" ] && "$root/fuzz/corpus/$target.seed.sh" "$corpus"
  echo "== $target for ${seconds}s"
  if ! ASAN_OPTIONS="halt_on_error=1:detect_leaks=1" \
       "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$work/$target-" "$corpus" >"$work/$target.log" 2>&1; then
    tail -40 "$work/$target.log"
    for artifact in "$work/$target-"*; do
      [ -e "$artifact" ] && mkdir -p "$root/build-fuzz/artifacts" && cp "$artifact" "$root/build-fuzz/artifacts/"
    done
    echo "!! $target failed (inputs kept in build-fuzz/artifacts)"
    touch "$work/$target.failed"
  else
    grep -E '^(#[0-9]+\s+DONE|Done [0-9]+ runs)' "$work/$target.log" | tail -1 || true
  fi
}

# As many targets at once as there are processors: each runs on one.
targets=$(cd "$build/fuzz" && ls *_fuzz 2>/dev/null)
running=0
for target in $targets; do
  if [ "$running" -ge "$(nproc)" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_one "$target" >"$work/$target.out" 2>&1 &
  running=$((running + 1))
done
wait
status=0
for target in $targets; do
  cat "$work/$target.out"
  [ -e "$work/$target.failed" ] && status=1
done
exit $status
