#!/usr/bin/env bash
# make dist: the release files a player downloads, into OUT.
#   ovsedit_VERSION_amd64.deb              Debian, Ubuntu and their kin
#   ovsedit-VERSION-linux-x86_64.tar.gz    any x86-64 Linux: one static program
#   ovsedit-VERSION-windows-x86_64.zip     Windows
#   ovsedit-VERSION-web.zip                the page, for any static host
#   SHA256SUMS                             over all of them
# The same commit gives the same bytes wherever and whenever it is built:
# every time is the commit's (SOURCE_DATE_EPOCH), the source folder's path
# is mapped away, and the archives hold their files in name order, owned by
# root, with fixed modes and times.
#   tools/dist.sh OUT JOBS
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
out="${1:-dist}" jobs="${2:-2}"
work="$root/build-dist"
. tools/debian-source.sh
. tools/workbook-libs.sh

# The user documentation every artifact carries, as paths from the root;
# the licence and the manual page come with each too, in each one's form.
user_docs=(README.md docs/guide.md CHANGELOG.md)

# The one home of the version is CMake's project().
version="$(sed -n 's/^project(ovsedit VERSION \([0-9][0-9.]*\) .*/\1/p' CMakeLists.txt)"
[ -n "$version" ] || { echo "no version in CMakeLists.txt" >&2; exit 1; }
if [ -z "${SOURCE_DATE_EPOCH-}" ]; then
  SOURCE_DATE_EPOCH="$(git log -1 --format=%ct 2>/dev/null)" ||
    { echo "not a git checkout: set SOURCE_DATE_EPOCH" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH
export TZ=UTC LC_ALL=C.UTF-8
umask 022
maintainer="the ovsedit authors <ovsedit@example.org>"
prefix_map="-ffile-prefix-map=$root=."
mkdir -p "$work"
out="$(mkdir -p "$out" && cd "$out" && pwd)"
rm -f "$out"/ovsedit[-_]* "$out/SHA256SUMS"

# Every file and folder under $1 dated to the commit, writable by its owner
# alone, programs executable.
settle() {
  find "$1" -type d -exec chmod 755 {} +
  find "$1" -type f -exec chmod 644 {} +
  [ $# -lt 2 ] || chmod 755 "${@:2}"
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# tar.gz of folder $2 (under $1) to $3, reproducibly.
tarball() {
  tar -C "$1" --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
    --mtime="@$SOURCE_DATE_EPOCH" -cf - "$2" | gzip -9n >"$3"
}

# zip of folder $2 (under $1) to $3, reproducibly: names in order, no
# extra fields, then what is left normalised.
zipball() {
  rm -f "$3"
  (cd "$1" && find "$2" | LC_ALL=C sort | zip -X -9 -q -@ "$3")
  strip-nondeterminism -t zip -T "$SOURCE_DATE_EPOCH" "$3" >/dev/null
}

# The documentation copied to folder $1, the same paths as in the tree.
copy_docs() {
  local f
  for f in "${user_docs[@]}"; do
    mkdir -p "$1/$(dirname "$f")"
    cp "$f" "$1/$f"
  done
}

# The Debian package: built with Debian's own flags, libstdc++ shared, its
# dependencies found by dpkg-shlibdeps from what the program links.
deb() {
  local b="$work/deb" pkg="$work/deb/debian/ovsedit" doc
  eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
  # Debian's flags with -Os for its -O2, and unused sections dropped: the
  # editor waits on keys and the disk, never on the processor, and the
  # package is 40 % smaller.
  local small="-ffunction-sections -fdata-sections"
  cmake -S . -B "$b/cmake" -DCMAKE_BUILD_TYPE=None -DOVS_STATIC_RUNTIME=OFF \
    -DCMAKE_CXX_FLAGS="$CPPFLAGS ${CXXFLAGS/-O2/-Os} $small -DNDEBUG $prefix_map" \
    -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS -Wl,--gc-sections" >/dev/null
  cmake --build "$b/cmake" -j "$jobs" --target ovsedit
  rm -rf "$pkg"
  doc="$pkg/usr/share/doc/ovsedit"
  mkdir -p "$pkg/DEBIAN" "$pkg/usr/bin" "$pkg/usr/share/man/man1" "$doc"
  strip --remove-section=.comment --remove-section=.note -o "$pkg/usr/bin/ovsedit" "$b/cmake/ovsedit"
  gzip -9n <ovsedit.1 >"$pkg/usr/share/man/man1/ovsedit.1.gz"
  copy_docs "$doc"
  # As Debian compresses documentation: all but the small files.
  find "$doc" -type f -size +4k -exec gzip -9n {} +
  debian_copyright >"$doc/copyright"
  debian_changelog "$(cd "$doc" && ls CHANGELOG.md*)" | gzip -9n >"$doc/changelog.gz"

  mkdir -p "$b/debian"
  printf 'Source: ovsedit\n\nPackage: ovsedit\nArchitecture: any\n' >"$b/debian/control"
  local depends
  depends="$(cd "$b" && dpkg-shlibdeps -O -edebian/ovsedit/usr/bin/ovsedit | sed -n 's/^shlibs:Depends=//p')"
  [ -n "$depends" ] || { echo "dpkg-shlibdeps found no dependencies" >&2; exit 1; }
  # Installed-Size as dpkg counts it: each file in KiB rounded up, each
  # folder one.
  local size
  size="$(find "$pkg/usr" \( -type f -printf '%s\n' \) -o -printf '1024\n' |
          awk '{ n += int(($1 + 1023) / 1024) } END { print n }')"
  cat >"$pkg/DEBIAN/control" <<EOF
Package: ovsedit
Version: $version
Architecture: amd64
Maintainer: $maintainer
Installed-Size: $size
Depends: $depends
Section: utils
Priority: optional
Description: editor for the teams and players of the Ovalstar cricket game
 ovsedit is a full-screen, keyboard-driven terminal editor for the team and
 player data of the Ovalstar cricket game, which keeps its eight national
 teams of sixteen players inside its own ovalstr.exe. It finds the player
 table there and edits players, team names and abbreviations in place, with
 a safety copy and a journal; it saves and loads teams as team files and
 exports and imports all players as CSV from the command line.
EOF
  (cd "$pkg" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$pkg/DEBIAN/md5sums"
  settle "$pkg" "$pkg/usr/bin/ovsedit"
  dpkg-deb --root-owner-group -Zxz --build "$pkg" "$out/ovsedit_${version}_amd64.deb" >/dev/null
}

# Debian's machine-readable copyright format.
debian_copyright() {
  cat <<EOF
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ovsedit
Upstream-Contact: $maintainer

Files: *
Copyright: $(sed -n 's/^Copyright (c) //p' LICENSE)
License: Expat
EOF
  sed -n '/^Permission/,$p' LICENSE | sed 's/^$/./; s/^/ /'
}

# A native package's changelog in Debian's format: one entry per section of
# CHANGELOG.md, which holds the changes themselves (shipped as $1).
debian_changelog() {
  local date
  date="$(date -R -d "@$SOURCE_DATE_EPOCH")"
  sed -n 's/^## \([0-9][0-9.]*\).*/\1/p' CHANGELOG.md | while read -r v; do
    printf 'ovsedit (%s) stable; urgency=medium\n\n' "$v"
    printf '  * Release %s: the changes are in %s beside this file.\n\n' "$v" "$1"
    printf ' -- %s  %s\n\n' "$maintainer" "$date"
  done
}

# The portable program: fully static (no C library of the system's at
# all), so it runs on any x86-64 Linux. The terminal descriptions come from
# the system (see the README's "Install"), as Debian's ncurses looks for
# them in /etc/terminfo, /lib/terminfo and /usr/share/terminfo, where other
# distributions keep them too, and in TERMINFO and TERMINFO_DIRS.
portable() {
  local b="$work/static" name="ovsedit-$version-linux-x86_64"
  # Debian ships libxlsxwriter and libzip shared only: they are built here
  # from its source packages, as the cross builds build them, on Debian's
  # static zlib.
  JOBS="$jobs" WORKBOOK_ZLIB=/usr/lib/x86_64-linux-gnu/libz.a WORKBOOK_ZLIB_INCLUDE=/usr/include \
    build_workbook_libs "$b/apt" "$b/deps" cmake -DCMAKE_C_FLAGS="$prefix_map"
  cmake -S . -B "$b/cmake" -DCMAKE_BUILD_TYPE=None -DOVS_STATIC=ON -DCMAKE_PREFIX_PATH="$b/deps" \
    -DCMAKE_CXX_FLAGS="-O2 -DNDEBUG $prefix_map" -DCMAKE_EXE_LINKER_FLAGS="" >/dev/null
  cmake --build "$b/cmake" -j "$jobs" --target ovsedit
  rm -rf "$b/stage"
  mkdir -p "$b/stage/$name"
  strip --remove-section=.comment --remove-section=.note -o "$b/stage/$name/ovsedit" "$b/cmake/ovsedit"
  check_portable "$b/stage/$name/ovsedit"
  cp ovsedit.1 LICENSE "$b/stage/$name/"
  local linked
  linked="$(linked_packages "$b/cmake")"
  notices $linked --sources "$b"/apt/src/*/ >"$b/stage/$name/THIRD-PARTY-LICENSES.txt"
  copy_docs "$b/stage/$name"
  settle "$b/stage" "$b/stage/$name/ovsedit"
  tarball "$b/stage" "$name" "$out/$name.tar.gz"
}

# Static, or linked only to the C library at versions from before 2020
# (glibc 2.30 and older).
check_portable() {
  if ! readelf -l "$1" | grep -q 'Requesting program interpreter'; then
    return 0
  fi
  local newest others
  others="$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | grep -v '^lib[cm]\.so\.6$' || true)"
  [ -z "$others" ] || { echo "$1 needs shared libraries besides the C library: $others" >&2; exit 1; }
  newest="$(objdump -T "$1" | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -uV | tail -1)"
  if [ "$(printf '%s\n2.30\n' "$newest" | sort -V | tail -1)" != 2.30 ]; then
    echo "$1 needs glibc $newest, newer than 2.30" >&2
    exit 1
  fi
}

# Windows: the mingw build, the documentation as text with CR LF line ends,
# and a .cmd for a double-click that keeps the console open.
windows() {
  local b="$work/win" name="ovsedit-$version-windows-x86_64" s f t
  # (windows.sh and web.sh take their folder relative to the root; CFLAGS
  # reach the libraries they build, whose messages name their sources)
  CFLAGS="$prefix_map" CXXFLAGS="$prefix_map" tools/windows.sh build "${b#$root/}/cmake" "$jobs"
  rm -rf "$b/stage"
  s="$b/stage/$name"
  mkdir -p "$s"
  x86_64-w64-mingw32-strip -o "$s/ovsedit.exe" "$b/cmake/ovsedit.exe"
  copy_docs "$b/stage/docs"
  for f in $(cd "$b/stage/docs" && find . -type f | LC_ALL=C sort); do
    t="$s/${f%.md}.txt"
    mkdir -p "$(dirname "$t")"
    crlf <"$b/stage/docs/$f" >"$t"
  done
  rm -rf "$b/stage/docs"
  crlf <LICENSE >"$s/LICENSE.txt"
  local linked
  linked="$(linked_packages "$b/cmake")"
  notices $linked --sources "$b"/cmake/apt/src/*/ | crlf >"$s/THIRD-PARTY-LICENSES.txt"
  mandoc -T utf8 ovsedit.1 | sed 's/.\x08//g' | crlf >"$s/MANUAL.txt"
  crlf >"$s/ovsedit.cmd" <<'EOF'
@echo off
rem Double-click this file to run ovsedit in a console that stays open after
rem it ends. ovsedit looks for the game's ovalstr.exe in this folder: copy
rem these files there, or add --game and the game's folder after ovsedit.exe.
cd /d "%~dp0"
cmd /k ovsedit.exe %*
EOF
  settle "$b/stage" "$s/ovsedit.exe"
  zipball "$b/stage" "$name" "$out/$name.zip"
}

crlf() { sed 's/\r*$/\r/'; }

# The Debian packages whose libraries the program's link in cmake build
# folder $1 took in, from the linker's trace of the files it opened (those
# built here from Debian's sources belong to no package: see notices).
linked_packages() {
  local trace="$1/link-trace"
  (cd "$1" && sh -c "$(cat CMakeFiles/ovsedit.dir/link.txt) -Wl,-t -o link-trace.out") >"$trace" 2>&1 ||
    { cat "$trace" >&2; return 1; }
  rm -f "$1/link-trace.out"
  sed -n 's/(.*//; /^\//p' "$trace" | sort -u | xargs -r readlink -f | sort -u |
    { xargs -r dpkg -S 2>/dev/null || true; } | sed 's/[:,].*//' | sort -u
}

# THIRD-PARTY-LICENSES.txt for a program that has libraries built in: the
# copyright file of each Debian package named, then those of the source
# packages a build compiled (the folders given after --sources).
notices() {
  local p src seen=" "
  echo "ovsedit is under the MIT licence (LICENSE). Built into it are the"
  echo "libraries below, each under its own licence as its Debian package states"
  echo "it. Their sources are those Debian source packages: apt-get source NAME=VERSION."
  while [ $# -gt 0 ] && [ "$1" != --sources ]; do
    p="$1"
    shift
    # One copy for the packages of one source (libstdc++ and libgcc).
    src="$(dpkg-query -W -f='${source:Package}' "$p")"
    case "$seen" in *" $src "*) continue ;; esac
    seen="$seen$src "
    printf '\n==== %s\n\n' "$(dpkg-query -W -f='${source:Package} ${source:Version} (the package ${Package} ${Version})' "$p")"
    cat "/usr/share/doc/$p/copyright"
  done
  [ $# -gt 0 ] && shift
  for p; do
    printf '\n==== %s\n\n' "$(cd "$p" && dpkg-parsechangelog -S Source) $(cd "$p" && dpkg-parsechangelog -S Version)"
    cat "$p/debian/copyright"
  done
}

# The page: the folder tools/web.sh builds, with the licence; the notices
# come from its build tree beside it (page-tree).
web() {
  local b="$work/web" name="ovsedit-$version-web"
  CFLAGS="$prefix_map" CXXFLAGS="$prefix_map" tools/web.sh build "${b#$root/}/page" "$jobs"
  rm -rf "$b/stage"
  mkdir -p "$b/stage/$name"
  find "$b/page" -maxdepth 1 -type f -exec cp {} "$b/stage/$name/" \;
  cp LICENSE "$b/stage/$name/"
  # emscripten's C and C++ libraries and the font are in the page too.
  notices emscripten fonts-dejavu-core --sources "$b"/page-tree/apt/src/*/ >"$b/stage/$name/THIRD-PARTY-LICENSES.txt"
  settle "$b/stage"
  zipball "$b/stage" "$name" "$out/$name.zip"
}

# Each in its own shell, so one's build flags never reach another.
(deb)
(portable)
(windows)
(web)
(cd "$out" && ls ovsedit[-_]* | LC_ALL=C sort | xargs sha256sum >SHA256SUMS)
echo "dist: $(cd "$out" && ls ovsedit[-_]* SHA256SUMS | tr '\n' ' ')in $out"
