#!/usr/bin/env bash
# make test-dist: the release files in DIST (just built by make dist) are
# built once more from a copy of the tree in another folder, later and with
# another umask and time zone, and must come out byte for byte the same.
# Then each is used as a player would: the .deb installed with apt, run and
# purged; the portable program run with nothing in its environment but
# TERM; the Windows zip's program under wine; the page unpacked, served by a
# plain static server and opened in headless Chromium; SHA256SUMS checked.
# Ends with "N passed, N failed"; non-zero on failure.
#   tools/test-dist.sh DIST JOBS
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
dist="$(cd "${1:-dist}" && pwd)" jobs="${2:-2}"
version="$(sed -n 's/^project(ovsedit VERSION \([0-9][0-9.]*\) .*/\1/p' CMakeLists.txt)"
deb="$dist/ovsedit_${version}_amd64.deb"
tarball="$dist/ovsedit-$version-linux-x86_64.tar.gz"
winzip="$dist/ovsedit-$version-windows-x86_64.zip"
webzip="$dist/ovsedit-$version-web.zip"
tmp="$(mktemp -d /tmp/ovs-dist-XXXXXX)"
trap 'rm -rf "$tmp"' EXIT
passed=0 failed=0

check() {
  local what="$1"
  shift
  if "$@" >"$tmp/out" 2>&1; then
    passed=$((passed + 1))
    echo "ok      $what"
  else
    failed=$((failed + 1))
    echo "FAILED  $what"
    sed 's/^/        /' "$tmp/out" | tail -20
  fi
}

# The generator, from the ordinary build, makes the game every run works on.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs" --target mkgame >/dev/null
new_game() { mkdir -p "$1" && build/mkgame "$1/ovalstr.exe" >/dev/null; }

# 1. The same bytes from a copy of the tree elsewhere.
second_build() {
  local copy="$tmp/elsewhere/ovsedit-tree"
  mkdir -p "$copy"
  git ls-files -z --cached --others --exclude-standard |
    tar --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -xf - -C "$copy"
  (cd "$copy" && umask 077 && SOURCE_DATE_EPOCH="$(cd "$root" && git log -1 --format=%ct)" TZ=Pacific/Auckland \
     LC_ALL=C tools/dist.sh "$tmp/dist2" "$jobs") >"$tmp/second-build.log" 2>&1 ||
    { tail -30 "$tmp/second-build.log"; return 1; }
  diff <(cd "$dist" && ls) <(cd "$tmp/dist2" && ls) || return 1
  local f bad=0
  for f in $(cd "$dist" && ls); do
    cmp "$dist/$f" "$tmp/dist2/$f" || bad=1
  done
  return $bad
}
echo "Building the release files again in another folder (a few minutes)"
check "a second build elsewhere gives the same files, byte for byte" second_build

# 2. The checksums.
sums() {
  (cd "$dist" && sha256sum --strict -c SHA256SUMS) &&
  diff <(cd "$dist" && ls | grep -v '^SHA256SUMS$') <(awk '{print $2}' "$dist/SHA256SUMS" | LC_ALL=C sort)
}
check "SHA256SUMS holds every file and each sum is right" sums

# 3. The Debian package.
check "lintian finds no error in the .deb" lintian --fail-on error "$deb"
check "the .deb depends on the workbook's libraries" \
  bash -c "dpkg-deb -f '$deb' Depends | grep -q 'libxlsxwriter' && dpkg-deb -f '$deb' Depends | grep -q 'libzip'"
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped the .deb's install (apt-get needs root)"
else
  installed_files() { dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print substr($6, 2)}'; }
  install_deb() {
    ! dpkg-query -W ovsedit 2>/dev/null || { echo "ovsedit is installed already"; return 1; }
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb"
  }
  check "apt-get installs ./$(basename "$deb")" install_deb
  check "the installed ovsedit --version prints ovsedit $version" \
    bash -c "[ \"\$(/usr/bin/ovsedit --version)\" = 'ovsedit $version' ]"
  deb_export() {
    new_game "$tmp/deb" && (cd "$tmp/deb" && /usr/bin/ovsedit export players.csv) &&
    [ "$(wc -l <"$tmp/deb/players.csv")" -eq 129 ]
  }
  check "the installed ovsedit exports the 128 players of a generated game" deb_export
  check "man -w ovsedit finds the installed manual page" \
    bash -c '[ "$(man -w ovsedit)" = /usr/share/man/man1/ovsedit.1.gz ]'
  check "the documentation is under /usr/share/doc/ovsedit" \
    test -f /usr/share/doc/ovsedit/copyright -a -f /usr/share/doc/ovsedit/changelog.gz
  purge() {
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq ovsedit >/dev/null || return 1
    ! dpkg-query -W -f='${Status}\n' ovsedit 2>/dev/null | grep -q installed || return 1
    local f left=0
    for f in $(installed_files) /usr/share/doc/ovsedit; do
      [ ! -e "$f" ] || { echo "left: $f"; left=1; }
    done
    return $left
  }
  check "apt-get purge leaves nothing of the package" purge
fi

# 4. The portable program, from a folder of its own, with TERM alone.
mkdir -p "$tmp/portable"
tar -xzf "$tarball" -C "$tmp/portable"
portable="$tmp/portable/ovsedit-$version-linux-x86_64/ovsedit"
check "the tarball holds the program, its manual page, the documentation and the licence" \
  test -x "$portable" -a -f "${portable%/*}/ovsedit.1" -a -f "${portable%/*}/README.md" -a -f "${portable%/*}/LICENSE"
check "the portable program needs no shared library" \
  bash -c "! readelf -l '$portable' | grep -q 'program interpreter'"
mkdir -p "$tmp/run"
check "the portable program's --version, with TERM alone" \
  bash -c "cd '$tmp/run' && [ \"\$(env -i TERM=xterm '$portable' --version)\" = 'ovsedit $version' ]"
portable_export() {
  new_game "$tmp/run/game" || return 1
  (cd "$tmp/run" && env -i TERM=xterm "$portable" --game game export p.csv) || return 1
  [ "$(wc -l <"$tmp/run/p.csv")" -eq 129 ] || return 1
  [ ! -f "$tmp/deb/players.csv" ] || cmp "$tmp/run/p.csv" "$tmp/deb/players.csv"
}
check "the portable program exports the same CSV" portable_export
check "the portable program runs the editor in a terminal with TERM alone: title, browser, farewell" \
  /usr/bin/python3 tools/test-dist.py tty "$portable" "$tmp/run/game"

# 5. The Windows zip under wine.
mkdir -p "$tmp/win"
unzip -q "$winzip" -d "$tmp/win"
w="$tmp/win/ovsedit-$version-windows-x86_64"
crlf_docs() {
  local f
  for f in "$w"/*.txt "$w"/ovsedit.cmd; do
    [ -f "$f" ] || { echo "missing $f"; return 1; }
    ! grep -qv $'\r$' "$f" || { echo "$f has a line without CR LF"; return 1; }
  done
  grep -q 'cmd /k ovsedit.exe' "$w/ovsedit.cmd" && [ -f "$w/LICENSE.txt" ] && [ -f "$w/README.txt" ]
}
check "the Windows zip's documentation, licence and .cmd are text with CR LF" crlf_docs
tools/wine.sh --init
check "ovsedit.exe --version under wine" \
  bash -c "[ \"\$(tools/wine.sh '$w/ovsedit.exe' --version | tr -d '\r')\" = 'ovsedit $version' ]"
wine_export() {
  new_game "$tmp/wingame" && (cd "$tmp/wingame" && "$root/tools/wine.sh" "$w/ovsedit.exe" export p.csv) &&
  [ "$(tr -d '\r' <"$tmp/wingame/p.csv" | wc -l)" -eq 129 ] &&
  { [ ! -f "$tmp/deb/players.csv" ] || cmp <(tr -d '\r' <"$tmp/wingame/p.csv") <(tr -d '\r' <"$tmp/deb/players.csv"); }
}
check "ovsedit.exe exports the same players under wine" wine_export

# 6. The page, unpacked and served as it is.
mkdir -p "$tmp/web"
unzip -q "$webzip" -d "$tmp/web"
new_game "$tmp/webgame"
licences() {
  local web="$tmp/web/ovsedit-$version-web" f
  dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/ovsedit/copyright | grep -q '^Copyright: .*the ovsedit authors' ||
    return 1
  for f in "${portable%/*}/LICENSE" "$w/LICENSE.txt" "$web/LICENSE"; do
    grep -q '^MIT License' "$f" || { echo "no MIT licence in $f"; return 1; }
  done
  grep -q '^==== ncurses' "${portable%/*}/THIRD-PARTY-LICENSES.txt" || return 1
  local lib
  for f in "${portable%/*}" "$w" "$web"; do
    # (zlib for Windows is Debian's mingw build of it, libz-mingw-w64)
    for lib in libcsv libxlsxwriter libzip expat '\(zlib\|libz-mingw-w64\)'; do
      grep -q "^==== $lib " "$f/THIRD-PARTY-LICENSES.txt" || { echo "no $lib in $f's notices"; return 1; }
    done
  done
}
check "every file carries the MIT licence, and those with libraries built in their licences" licences
check "the page from the zip, on a plain static server, opens a game in Chromium" \
  /usr/bin/python3 tools/test-dist.py page "$tmp/web/ovsedit-$version-web" "$tmp/webgame/ovalstr.exe" "$version"

echo "Sizes: $(cd "$dist" && ls ovsedit[-_]* | while read -r f; do printf '%s %d KB; ' "$f" $(( $(stat -c %s "$f") / 1024 )); done)"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
