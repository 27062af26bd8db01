#!/usr/bin/env bash
# Runs the end-to-end tests that need an editor built without the address
# sanitizer (its reservations leave no room for a memory limit, and its
# allocator ends the program instead of raising std::bad_alloc): builds one
# in its own directory and points the sanitized test program at it.
#   tools/plain-test.sh TEST_PROGRAM FILTER
# Exit status: 0 every chosen test ran and passed, 1 otherwise (a skip too).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
program=$1 filter=$2
build=${PLAIN_BUILD:-$root/build-plain}
mkdir -p "$build"
log="$build/build.log"
cmake -S "$root" -B "$build" -DOVS_SANITIZE=OFF -DOVS_TESTS=OFF -DCMAKE_BUILD_TYPE=Debug >"$log" 2>&1 ||
  { cat "$log"; exit 1; }
cmake --build "$build" -j "${JOBS:-2}" --target ovsedit >>"$log" 2>&1 || { tail -50 "$log"; exit 1; }
out=$(OVS_PLAIN_OVSEDIT="$build/ovsedit" "$program" --gtest_filter="$filter" 2>&1) || { echo "$out"; exit 1; }
echo "$out"
if grep -q '\[  SKIPPED \]' <<<"$out" || ! grep -q '\[  PASSED  \]' <<<"$out"; then
  echo "plain-test: $filter did not run" >&2
  exit 1
fi
