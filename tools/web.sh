#!/usr/bin/env bash
# The page's build, its server, tests and figures (make web, run-web,
# test-web, bench-web).
#   tools/web.sh build DIR JOBS   DIR/index.html with the program, its
#                                 script, style, font and offline worker,
#                                 and nothing else (the build in DIR-tree)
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
page_files="index.html page.js page.css sw.js ovsedit.js ovsedit.wasm DejaVuSansMono.ttf"
# Debian's emcc runs on Debian's node modules; the machine's node may be
# another one that lacks them.
export NODE_PATH=/usr/share/nodejs

# CLI11 is headers only: a directory holding just a link to Debian's copy.
# libcsv: Debian's source package compiled with emcc.
web_deps() {
  local deps="$tree/deps"
  mkdir -p "$deps/include" "$deps/lib"
  ln -sfn /usr/include/CLI "$deps/include/CLI"
  [ -f "$deps/lib/libcsv.a" ] && [ -f "$deps/include/csv.h" ] && return 0
  . tools/libcsv-source.sh
  local apt="$(pwd)/$tree/apt"
  fetch_libcsv_source "$apt"
  emcc -Os -c "$apt/src/libcsv/libcsv.c" -o "$apt/src/libcsv.o"
  rm -f "$deps/lib/libcsv.a"
  emar rcs "$deps/lib/libcsv.a" "$apt/src/libcsv.o"
  cp "$apt/src/libcsv/csv.h" "$deps/include/csv.h"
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
  cp web/index.html web/page.js web/page.css web/sw.js "$dir/"
  cp /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf "$dir/"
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
