#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: the tests built with
# AddressSanitizer and UndefinedBehaviorSanitizer, a short run of every
# fuzz target, and clang-tidy over the project's own code.
#   tools/test.sh            everything
#   FUZZ_SECONDS=0 tools/test.sh   skip the fuzzers
#   TIDY=0 tools/test.sh           skip clang-tidy
#   PACKAGE=0 tools/test.sh        skip the package test
#   BUNDLE=0 tools/test.sh         skip the bundle test (the self-contained
#                                  tarball run on bare Debian 12 and 13
#                                  systems; needs root and the Debian mirror
#                                  for the first debootstrap, cached after)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/tools/setup.sh"

jobs=$(nproc)
build="${BUILD_DIR:-$root/build-test}"
# The test preset points every address of the build at loopback. Two
# checkouts testing at once on one machine need other probe ports.
ports=()
[ -n "${QUILVERN_TEST_PROBE_PORT_1:-}" ] && ports+=("-DQUILVERN_PROBE_URL_1=http://127.0.0.1:$QUILVERN_TEST_PROBE_PORT_1/robots.txt")
[ -n "${QUILVERN_TEST_PROBE_PORT_2:-}" ] && ports+=("-DQUILVERN_PROBE_URL_2=http://127.0.0.1:$QUILVERN_TEST_PROBE_PORT_2/robots.txt")
cmake --preset test -B "$build" "${ports[@]}"
cmake --build "$build" -j"$jobs"

# Every include within the layers of cmake/layers.txt; no two units that
# include each other.
/usr/bin/python3 "$root/tools/layers.py"

# As the test preset sets them for ctest (which takes its own build folder
# from the preset, so it is called here without one).
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j"$jobs"

if [ "${FUZZ_SECONDS:-20}" != "0" ]; then
  "$root/tools/fuzz.sh" "${FUZZ_SECONDS:-20}"
fi
# The install tree, the Debian package and its unpacked programs.
if [ "${PACKAGE:-1}" != "0" ]; then
  "$root/tools/package_test.sh"
fi
if [ "${BUNDLE:-1}" != "0" ]; then
  "$root/tools/bundle_test.sh"
fi
# The tracked C++ files must stand as .clang-format describes them.
git -C "$root" ls-files '*.cpp' '*.h' | (cd "$root" && xargs clang-format --dry-run -Werror)
echo "clang-format: the C++ files are formatted"
if [ "${TIDY:-1}" != "0" ]; then
  "$root/tools/tidy.sh" "$build"
fi
