#!/usr/bin/env bash
# Starts the editor on the game in the current directory, or on a demo game
# made by our generator when the current directory holds none.
set -eu
build=$(cd "${1:-build}" && pwd)
if ls -1 2>/dev/null | grep -qix 'ovalstr.exe'; then
  exec "$build/ovsedit"
fi
demo="$build/demo"
mkdir -p "$demo"
[ -f "$demo/ovalstr.exe" ] || "$build/mkgame" "$demo/ovalstr.exe"
cd "$demo"
exec "$build/ovsedit"
