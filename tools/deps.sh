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
need+=($(missing_pkgs libncurses-dev libgtest-dev libvterm-dev libcli11-dev libcsv-dev libutf8proc-dev libxxhash-dev mandoc strace))
if [ "${1-}" = windows ]; then
  # wine64 alone: the programs are 64-bit, and wine32 would need i386.
  # googletest: its sources, built again for Windows. dpkg-dev and the
  # archive keyring: libcsv's and utf8proc's source packages, checked and
  # unpacked for the Windows build (tools/windows.sh).
  need+=($(missing_pkgs g++-mingw-w64-x86-64-posix wine wine64 googletest dpkg-dev debian-archive-keyring))
fi
# With the argument "web": emscripten compiles the page; dpkg-dev and the
# keyring unpack libcsv's and utf8proc's source packages for it; the font
# draws code page 437 in the page, cut to those glyphs by fonttools (WOFF2
# needs brotli); chromium, its driver and selenium run the page's tests
# (make test-web), and tmux the Linux build the page is compared with.
if [ "${1-}" = web ]; then
  need+=($(missing_pkgs emscripten dpkg-dev debian-archive-keyring fonts-dejavu-core python3-fonttools python3-brotli chromium chromium-driver python3-selenium tmux))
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
