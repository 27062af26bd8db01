#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each of them.
#   tools/fuzz.sh [SECONDS]  every target for SECONDS (default 60) in each of
#                            its two builds, one after another, growing one
#                            corpus per target in build-fuzz/corpus: first
#                            with the sanitizers (fuzz_NAME), then libFuzzer
#                            alone at -O2 (deep_NAME), many more inputs a
#                            second; both rates are printed at the end
#   tools/fuzz.sh --short    a few seconds of each sanitizer build, all at
#                            once (the test suite)
# An input that breaks a target is left in build-fuzz/crashes/<target>/;
# copy it to tests/fuzz_corpus/<target>/ so that every test run replays it.
# Exit status: 0 all held, 1 a target failed, 77 skipped (no clang).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
short=0
secs=${1:-60}
if [ "${1:-}" = "--short" ]; then
  short=1
  secs=${FUZZ_SHORT_SECONDS:-8}
fi
case "$secs" in ''|*[!0-9]*) echo "usage: $0 [SECONDS|--short]" >&2; exit 2;; esac
build=${FUZZ_BUILD:-$root/build-fuzz}
targets="team_file team_fields locator keydecode lineinput dialogs import workbook"

have_fuzzer() {
  command -v clang++ >/dev/null 2>&1 &&
    ls /usr/lib/llvm-*/lib/clang/*/lib/*/libclang_rt.fuzzer*.a >/dev/null 2>&1
}
. "$root/tools/apt.sh"
have_fuzzer || want_pkgs "for fuzzing" "${fuzz_packages[@]}" || true
if ! have_fuzzer; then
  echo "fuzz: skipped, clang++ with libFuzzer is not installed (apt-get install ${fuzz_packages[*]})"
  if when=$(failed_note "${fuzz_packages[@]}"); then
    echo "fuzz: installing them failed ($when); rm -r $apt_failed_dir to try again"
  fi
  exit 77
fi

mkdir -p "$build"
log="$build/build.log"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DOVS_FUZZ=ON -DOVS_SANITIZE=OFF \
  -DOVS_TESTS=OFF -DCMAKE_BUILD_TYPE=Debug >"$log" 2>&1 ||
  { cat "$log"; exit 1; }
builds="fuzz deep"
[ $short -eq 1 ] && builds=fuzz
cmake --build "$build" -j "${JOBS:-4}" \
  $(for b in $builds; do for t in $targets; do printf -- '--target %s_%s ' "$b" "$t"; done; done) \
  >>"$log" 2>&1 ||
  { tail -50 "$log"; exit 1; }

# The fixtures' temporary directories stay inside the build directory.
export TMPDIR="$build/tmp"
mkdir -p "$TMPDIR"

# run_one BUILD TARGET
run_one() {
  local b=$1 t=$2 corpus="$build/corpus/$2" crashes="$build/crashes/$2/"
  mkdir -p "$corpus" "$crashes"
  local seeds=()
  for d in "$root/fuzz/seeds/$t" "$root/tests/fuzz_corpus/$t"; do
    [ -d "$d" ] && seeds+=("$d")
  done
  "$build/fuzz/${b}_$t" "$corpus" "${seeds[@]}" -max_total_time="$secs" \
    -timeout=10 -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 \
    -artifact_prefix="$crashes" >"$build/${b}_$t.log" 2>&1
}

failed=""
if [ $short -eq 1 ]; then
  pids=()
  for t in $targets; do run_one fuzz "$t" & pids+=($!); done
  i=0
  for t in $targets; do
    wait "${pids[$i]}" || failed="$failed fuzz_$t"
    i=$((i + 1))
  done
else
  for t in $targets; do
    for b in $builds; do
      echo "${b}_$t: ${secs}s"
      run_one "$b" "$t" || failed="$failed ${b}_$t"
    done
  done
fi

# A build's count of inputs and inputs per second for one target.
stats() {
  local log="$build/$1_$2.log" runs rate
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  [ -n "$rate" ] || rate=$(grep -o 'exec/s: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  echo "${runs:-?} inputs, ${rate:-?}/s"
}
if [ $short -eq 1 ]; then
  for t in $targets; do echo "fuzz_$t: $(stats fuzz "$t")"; done
else
  # The goal: every target at least 5,000 inputs a second in the deep build.
  printf '%-12s %-34s %-34s\n' target "with sanitizers (fuzz_)" "libFuzzer alone, -O2 (deep_)"
  for t in $targets; do
    printf '%-12s %-34s %-34s\n' "$t" "$(stats fuzz "$t")" "$(stats deep "$t")"
  done
fi
if [ -n "$failed" ]; then
  for t in $failed; do
    echo "=== $t failed; input in $build/crashes/${t#*_}/"
    grep -E 'property failed|ERROR|runtime error|SUMMARY' "$build/$t.log" | head -20
  done
  echo "$(echo $targets | wc -w) targets: $(echo $failed | wc -w) failed"
  exit 1
fi
echo "$(echo $targets | wc -w) targets: all held"
