#!/usr/bin/env bash
# The page's build, its server, tests and figures (make web, run-web,
# test-web, bench-web).
#   tools/web.sh build DIR JOBS   DIR/index.html with the program, its
#                                 script, style, font (DejaVu Sans Mono cut
#                                 to code page 437, tools/font-subset.py)
#                                 and offline worker, and nothing else (the
#                                 build in DIR-tree)
#   tools/web.sh serve DIR        serves DIR alone on 127.0.0.1 (compressed,
#                                 no listings) and says where
#   tools/web.sh test DIR JOBS    the page in headless Chromium against the
#                                 Linux build given the same keys
#   tools/web.sh bench DIR JOBS   sizes, load time, key latency, idle CPU
set -euo pipefail
cd "$(dirname "$0")/.."
what="$1" dir="${2:?a directory}" jobs="${3:-2}"
# DIR holds only the page, the folder to host; what builds it lives beside.
tree="$dir-tree"
# The page's files: all that DIR keeps.
page_files="index.html page.js page.css sw.js ovsedit.js ovsedit.wasm ovs437.woff2"
# Debian's emcc runs on Debian's node modules; the machine's node may be
# another one that lacks them.
export NODE_PATH=/usr/share/nodejs

# CLI11 and xxHash are headers only: links to Debian's copies of them.
# libcsv: Debian's source package compiled with emcc; the workbook's
# libraries and zlib likewise, with emcmake (tools/workbook-libs.sh). No
# utf8proc: the browser composes Unicode itself (src/platform/web.cpp).
. tools/debian-source.sh
. tools/workbook-libs.sh
web_deps() {
  local deps="$tree/deps"
  mkdir -p "$deps/include" "$deps/lib"
  ln -sfn /usr/include/CLI "$deps/include/CLI"
  ln -sfn /usr/include/xxhash.h "$deps/include/xxhash.h"
  single_source_lib "$(pwd)/$tree/apt" "$deps" "emcc -Os" emar libcsv csv libcsv.c csv.h
  build_zlib "$(pwd)/$tree/apt" "$(pwd)/$deps" emcc emar
  # CMake's size checks misread emscripten's output (9 bytes for size_t).
  JOBS="$jobs" WORKBOOK_LIBZIP_SIZES="-DHAVE_SIZEOF_OFF_T=TRUE -DSIZEOF_OFF_T=8 -DHAVE_SIZEOF_SIZE_T=TRUE -DSIZEOF_SIZE_T=4" \
    build_workbook_libs "$(pwd)/$tree/apt" "$(pwd)/$deps" emcmake cmake
}

build() {
  web_deps
  cmake -S . -B "$tree/cmake" --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake \
    -DOVS_WEB_DEPS="$(pwd)/$tree/deps" -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
  cmake --build "$tree/cmake" -j "$jobs" --target ovsedit
  mkdir -p "$dir"
  # Whatever else stands in DIR (an older build's trees) would be hosted too.
  local f
  for f in "$dir"/* "$dir"/.[!.]*; do
    [ -e "$f" ] || continue
    case " $page_files " in *" $(basename "$f") "*) ;; *) rm -rf -- "$f" ;; esac
  done
  cp "$tree/cmake/ovsedit.js" "$tree/cmake/ovsedit.wasm" "$dir/"
  # index.html as CMake wrote it, with the version.
  cp "$tree/cmake/index.html" web/page.js web/page.css web/sw.js "$dir/"
  # The font cut to what the screen can show: 20 KB instead of 343 KB.
  local font=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf out="$dir/ovs437.woff2"
  if [ ! -f "$out" ] || [ "$out" -ot "$font" ] || [ "$out" -ot src/text/cp437.cpp ] ||
     [ "$out" -ot tools/font-subset.py ]; then
    /usr/bin/python3 tools/font-subset.py "$font" "$out"
  fi
}

case "$what" in
  build) build ;;
  serve)
    build
    port="${PORT:-8017}"
    echo "ovsedit in the browser: http://127.0.0.1:$port/ (Ctrl+C stops)"
    exec /usr/bin/python3 tools/serve-web.py "$dir" "$port"
    ;;
  test)
    build
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j "$jobs" --target ovsedit mkgame
    /usr/bin/python3 tools/test-web.py "$dir" build
    ;;
  bench)
    build
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j "$jobs" --target mkgame
    /usr/bin/python3 tools/test-web.py --bench "$dir" build
    ;;
  *) echo "usage: $0 build|serve|test|bench DIR [JOBS]" >&2; exit 2 ;;
esac
