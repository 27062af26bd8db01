#!/usr/bin/env bash
# run.sh BUILD [GAMEDIR]: starts the editor on the game file in GAMEDIR
# (default: the current directory), or on a demo game made by our generator
# in BUILD/demo when GAMEDIR holds none. The demo keeps its changes from
# run to run; delete BUILD/demo to start afresh.
set -eu
build=$(cd "${1:-build}" && pwd)
gamedir=${2:-.}
if [ ! -x "$build/ovsedit" ]; then
  echo "run.sh: $build/ovsedit is not built; run make first" >&2
  exit 1
fi
if ls -1 "$gamedir" 2>/dev/null | grep -qix 'ovalstr.exe'; then
  cd "$gamedir"
  echo "run.sh: the game file in $(pwd); team files are saved there too" >&2
  exec "$build/ovsedit"
fi
demo="$build/demo"
mkdir -p "$demo"
[ -f "$demo/ovalstr.exe" ] || "$build/mkgame" "$demo/ovalstr.exe"
cd "$demo"
echo "run.sh: the demo game $demo/ovalstr.exe (rm -r $demo starts it afresh); team files are saved there too" >&2
exec "$build/ovsedit"
