#!/usr/bin/env bash
# Installs the Debian packages the build needs when they are missing.
# As root it uses apt-get; otherwise it says what to install and stops.
# clang and libFuzzer serve only the fuzz targets: without them the build
# and the tests still run (the short fuzz test reports itself skipped).
# With the argument "windows" it also wants the Windows cross compiler and
# wine, which runs the Windows build's tests.
set -eu
need=()
optional=()
windows=0
[ "${1-}" = windows ] && windows=1
web=0
[ "${1-}" = web ] && web=1
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v pkg-config >/dev/null 2>&1 || need+=(pkg-config)
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
# strace: the end-to-end tests kill the program at chosen system calls.
for p in libncurses-dev libgtest-dev libvterm-dev libcli11-dev libcsv-dev mandoc strace; do
  have_pkg "$p" || need+=("$p")
done
if [ "$windows" -eq 1 ]; then
  # wine64 alone: the programs are 64-bit, and wine32 would need i386.
  # googletest: its sources, built again for Windows. dpkg-dev and the
  # archive keyring: libcsv's source package, checked and unpacked for the
  # Windows build (tools/windows.sh).
  for p in g++-mingw-w64-x86-64-posix wine wine64 googletest dpkg-dev debian-archive-keyring; do
    have_pkg "$p" || need+=("$p")
  done
fi
if [ "$web" -eq 1 ]; then
  # emscripten compiles the page; dpkg-dev and the keyring unpack libcsv's
  # source package for it; the font draws code page 437 in the page;
  # chromium, its driver and selenium run the page's tests (make test-web).
  # tmux runs the Linux build the page is compared with.
  for p in emscripten dpkg-dev debian-archive-keyring fonts-dejavu-core chromium chromium-driver python3-selenium tmux; do
    have_pkg "$p" || need+=("$p")
  done
fi
for p in clang libclang-rt-14-dev; do
  have_pkg "$p" || optional+=("$p")
done
# With the argument "record" it also wants what tools/record-keys.py drives:
# the emulators, an X server without a screen, X key events, the kernel
# keymap reader.
if [ "${1-}" = record ]; then
  for p in python3 ncurses-bin xvfb xterm rxvt-unicode stterm tmux screen xdotool x11-xserver-utils kbd; do
    have_pkg "$p" || need+=("$p")
  done
fi
[ ${#need[@]} -eq 0 ] && [ ${#optional[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null
  if [ ${#need[@]} -gt 0 ]; then
    echo "Installing: ${need[*]}"
    apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
  fi
  if [ ${#optional[@]} -gt 0 ]; then
    echo "Installing (for fuzzing): ${optional[*]}"
    apt-get install -y -qq --no-install-recommends "${optional[@]}" >/dev/null ||
      echo "Could not install ${optional[*]}; fuzzing will be skipped" >&2
  fi
  exit 0
fi
if [ ${#need[@]} -gt 0 ]; then
  echo "Missing packages: ${need[*]}" >&2
  echo "Install them with: sudo apt-get install ${need[*]} ${optional[*]}" >&2
  exit 1
fi
echo "Note: without ${optional[*]} the fuzz targets are skipped" \
     "(sudo apt-get install ${optional[*]})" >&2
