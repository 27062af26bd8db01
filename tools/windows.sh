#!/usr/bin/env bash
# The Windows build and its tests (make windows, make test-windows).
#   tools/windows.sh build DIR JOBS   cross-compile DIR/ovsedit.exe
#   tools/windows.sh test DIR JOBS    cross-compile the tests, run them under
#                                     wine, then the end-to-end tests with
#                                     ovsedit.exe under wine
set -euo pipefail
cd "$(dirname "$0")/.."
what="$1" dir="$2" jobs="${3:-2}"

# The exe may import only Windows' own DLLs, so it runs copied alone.
check_imports() {
  local exe="$1" bad
  bad="$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' |
         grep -viE '^(kernel32|user32|advapi32|msvcrt|ws2_32|shell32|ole32|api-ms-win-.*)\.dll$' || true)"
  if [ -n "$bad" ]; then
    echo "$exe needs DLLs that Windows does not have: $bad" >&2
    exit 1
  fi
}

# The libraries the command line and the journal need, for Windows, under
# $dir/deps (the toolchain file looks there): CLI11 and xxHash are headers
# only, so links to Debian's copies of them; Debian has no Windows build of
# libcsv or utf8proc, so their source packages, fetched and checked by apt
# against Debian's signed index, are compiled here with mingw, and the
# workbook's libraries with CMake (tools/workbook-libs.sh).
. tools/debian-source.sh
. tools/workbook-libs.sh
cross_deps() {
  local deps="$dir/deps"
  mkdir -p "$deps/include" "$deps/lib"
  ln -sfn /usr/include/CLI "$deps/include/CLI"
  ln -sfn /usr/include/xxhash.h "$deps/include/xxhash.h"
  local cc="x86_64-w64-mingw32-gcc-posix -O2" ar=x86_64-w64-mingw32-ar
  single_source_lib "$(pwd)/$dir/apt" "$deps" "$cc" "$ar" libcsv csv libcsv.c csv.h
  single_source_lib "$(pwd)/$dir/apt" "$deps" "$cc" "$ar" utf8proc utf8proc utf8proc.c utf8proc.h -DUTF8PROC_STATIC
  # The workbook's libraries likewise, on Debian's zlib for mingw.
  JOBS="$jobs" WORKBOOK_ZLIB=/usr/x86_64-w64-mingw32/lib/libz.a \
    WORKBOOK_ZLIB_INCLUDE=/usr/x86_64-w64-mingw32/include \
    build_workbook_libs "$(pwd)/$dir/apt" "$(pwd)/$deps" \
    cmake -DCMAKE_TOOLCHAIN_FILE="$(pwd)/cmake/mingw-w64.cmake" -DOVS_WIN_DEPS="$(pwd)/$deps"
}

configure() {
  cross_deps
  cmake -S . -B "$dir" --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DOVS_WIN_DEPS="$(pwd)/$dir/deps" "$@" >/dev/null
}

case "$what" in
  build)
    configure -DCMAKE_BUILD_TYPE=MinSizeRel
    cmake --build "$dir" -j "$jobs" --target ovsedit mkgame
    check_imports "$dir/ovsedit.exe"
    ;;
  test)
    configure -DCMAKE_BUILD_TYPE=MinSizeRel -DOVS_TESTS=ON
    cmake --build "$dir" -j "$jobs"
    check_imports "$dir/ovsedit.exe"
    tools/wine.sh --init
    # Under wine a test process can still, rarely, die as it starts, before
    # the test runs; such a test is run once more. A test that fails on its
    # own fails both times.
    (cd "$dir" && ctest --output-on-failure -j "$jobs" --repeat until-pass:2)
    # The harness is a Linux program; only the editor under test is the exe.
    cmake -S . -B "$dir/e2e" -DCMAKE_BUILD_TYPE=Debug -DOVS_TESTS=ON \
      -DOVS_WINE_EXE="$(pwd)/$dir/ovsedit.exe" >/dev/null
    cmake --build "$dir/e2e" -j "$jobs" --target test_e2e
    (cd "$dir/e2e" && ctest --output-on-failure -j "$jobs" -L e2e --repeat until-pass:2)
    ;;
  *) echo "usage: $0 build|test DIR [JOBS]" >&2; exit 2 ;;
esac
