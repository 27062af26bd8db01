#!/usr/bin/env bash
# `make bench`: builds the editor and the benchmark program in Release and
# runs it; the table at the end holds the figures against their goals.
# Arguments are passed on (e.g. --idle-seconds=3, --no-terminal,
# --benchmark_filter=locator).
set -eu
cd "$(dirname "$0")/.."
. tools/apt.sh
require_pkgs libbenchmark-dev
build=build-bench
cmake -S . -B "$build" -DOVS_BENCH=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "${JOBS:-4}" --target ovsbench ovsedit
exec "$build/bench/ovsbench" "$@"
