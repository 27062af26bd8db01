#!/usr/bin/env bash
# Runs a Windows program under wine, quietly, in the build's own wine prefix
# (made once, under build-win/, never in the user's home).
#   tools/wine.sh --init          make the prefix now (about 10 s)
#   tools/wine.sh PROG.exe ARGS   run a program
# WINEPREFIX may name another prefix. Wine's own messages go to the log
# beside the prefix when standard error is a terminal, so they never land on
# the program's screen.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$root/build-win/wineprefix}"
export WINEDEBUG=-all
# Only 64-bit programs are run; wine's own script would ask for wine32.
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine="$(command -v wine64 || command -v wine)"
export WINELOADER="$wine"
log="$(dirname "$WINEPREFIX")/wine.log"

make_prefix() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Tests start in parallel: one makes the prefix, the others wait for it.
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Making the wine prefix $WINEPREFIX (once)" >&2
    wineboot -i >>"$log" 2>&1
    wineserver -w
  fi
  flock -u 9
  exec 9>&-
}

[ -f "$WINEPREFIX/system.reg" ] || make_prefix
[ "${1-}" = --init ] && exit 0
if [ -t 2 ]; then
  exec "$wine" "$@" 2>>"$log"
fi
exec "$wine" "$@"
