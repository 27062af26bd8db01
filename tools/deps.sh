#!/usr/bin/env bash
# Installs the Debian packages the build needs when they are missing.
# As root it uses apt-get; otherwise it says what to install and stops.
# clang and libFuzzer serve only the fuzz targets: without them the build
# and the tests still run (the short fuzz test reports itself skipped).
# With the argument "windows" it also wants the Windows cross compiler and
# wine, which runs the Windows build's tests.
set -eu
. "$(dirname "$0")/apt.sh"
need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v pkg-config >/dev/null 2>&1 || need+=(pkg-config)
# strace: the end-to-end tests kill the program at chosen system calls.
# libxxhash-dev: the journal's checksum (its header alone, in every build).
# libxlsxwriter, libzip and expat: the workbook (.xlsx) of the native build.
need+=($(missing_pkgs libncurses-dev libgtest-dev libvterm-dev libcli11-dev libcsv-dev libutf8proc-dev libxxhash-dev mandoc strace \
  libxlsxwriter-dev libzip-dev libexpat1-dev))
if [ "${1-}" = windows ]; then
  # wine64 alone: the programs are 64-bit, and wine32 would need i386.
  # googletest: its sources, built again for Windows. dpkg-dev and the
  # archive keyring: the source packages of libcsv, utf8proc and the
  # workbook's libraries, checked and unpacked for the Windows build
  # (tools/windows.sh). libz-mingw-w64-dev: the zlib the workbook's
  # libraries are built on.
  need+=($(missing_pkgs g++-mingw-w64-x86-64-posix wine wine64 googletest dpkg-dev debian-archive-keyring \
    libz-mingw-w64-dev))
fi
# With the argument "web": emscripten compiles the page; dpkg-dev and the
# keyring unpack the source packages of libcsv, utf8proc, the workbook's
# libraries and zlib for it; the font draws code page 437 in the page, cut
# to those glyphs by fonttools (WOFF2 needs brotli); chromium, its driver
# and selenium run the page's tests
# (make test-web), and tmux the Linux build the page is compared with.
if [ "${1-}" = web ]; then
  need+=($(missing_pkgs emscripten dpkg-dev debian-archive-keyring fonts-dejavu-core python3-fonttools python3-brotli chromium chromium-driver python3-selenium tmux))
fi
# With the argument "dist": what tools/dist.sh packs with and checks, and
# what tools/test-dist.sh installs and runs the files with (man-db for
# man -w); the cross builds' own packages come with "windows" and "web".
if [ "${1-}" = dist ]; then
  need+=($(missing_pkgs dpkg-dev lintian strip-nondeterminism zip unzip xz-utils man-db binutils mandoc))
fi
# With the argument "sheets": the spreadsheets whose re-saves of the
# workbook the tests import (skipped without them, required by .ci/run).
if [ "${1-}" = sheets ]; then
  need+=($(missing_pkgs libreoffice-calc-nogui gnumeric))
fi
# With the argument "record" it also wants what tools/record-keys.py drives:
# the emulators, an X server without a screen, X key events, the kernel
# keymap reader.
if [ "${1-}" = record ]; then
  need+=($(missing_pkgs python3 ncurses-bin xvfb xterm rxvt-unicode stterm tmux screen xdotool x11-xserver-utils kbd \
    xfce4-terminal lxterminal kitty alacritty mlterm zutty fonts-dejavu-core))
fi
optional=($(missing_pkgs "${fuzz_packages[@]}"))
[ ${#need[@]} -eq 0 ] && [ ${#optional[@]} -eq 0 ] && exit 0
if can_install; then
  require_pkgs "${need[@]}"
  want_pkgs "for fuzzing" "${optional[@]}" || true
  exit 0
fi
if [ ${#need[@]} -gt 0 ]; then
  echo "Missing packages: ${need[*]}" >&2
  echo "Install them with: sudo apt-get install ${need[*]}${optional[*]:+ ${optional[*]}}" >&2
  exit 1
fi
echo "Note: without ${optional[*]} the fuzz targets are skipped" \
     "(sudo apt-get install ${optional[*]})" >&2
