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
status=0
"$build/bench/ovsbench" "$@" || status=$?
# The release files' sizes against their goals, when make dist made them.
if ls dist/ovsedit[-_]* >/dev/null 2>&1; then
  echo
  echo "| release file (dist/) | size | goal | met? |"
  echo "|---|---|---|---|"
  for f in dist/ovsedit[-_]*; do
    case "$f" in
      *.deb) goal=300 ;;
      *windows*.zip) goal=1024 ;;
      *web.zip) goal=800 ;;
      *) goal= ;;
    esac
    kb=$(( $(stat -c %s "$f") / 1024 ))
    if [ -n "$goal" ]; then
      echo "| ${f#dist/} | $kb KB | < $goal KB | $([ "$kb" -lt "$goal" ] && echo yes || echo no) |"
    else
      echo "| ${f#dist/} | $kb KB | - | - |"
    fi
  done
fi
exit $status
