#!/usr/bin/env bash
# `make bench`: builds the editor and the benchmark program in Release and
# runs it; the table at the end holds the figures against their goals.
# Arguments are passed on (e.g. --idle-seconds=3, --no-terminal,
# --benchmark_filter=locator).
set -eu
cd "$(dirname "$0")/.."
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
if ! have_pkg libbenchmark-dev; then
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "Installing: libbenchmark-dev"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >/dev/null
    apt-get install -y -qq --no-install-recommends libbenchmark-dev >/dev/null
  else
    echo "Missing package: libbenchmark-dev (sudo apt-get install libbenchmark-dev)" >&2
    exit 1
  fi
fi
build=build-bench
cmake -S . -B "$build" -DOVS_BENCH=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target ovsbench ovsedit
exec "$build/bench/ovsbench" "$@"
