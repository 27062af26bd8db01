# Sourced by the cross builds (tools/windows.sh, tools/web.sh): Debian
# builds libcsv, utf8proc and the workbook's libraries (tools/workbook-libs.sh)
# only for Linux, so their source packages,
# fetched and checked by apt against Debian's signed index, are unpacked
# for them to compile.
#   fetch_debian_source DIR PACKAGE FILE   leaves the sources of PACKAGE in
#                                          DIR/src/PACKAGE (FILE: one of them,
#                                          present once they are there)
#   single_source_lib APT DEPS "CC FLAGS" AR PACKAGE NAME SOURCE HEADER [FLAGS]
#                                          DEPS/lib/libNAME.a from the package's
#                                          one SOURCE file, and its HEADER in
#                                          DEPS/include

# The versions the builds were made with; another one is noted.
declare -A debian_source_version=([libcsv]=libcsv_3.0.3+dfsg-6 [utf8proc]=utf8proc_2.8.0-1
  [expat]=expat_2.5.0-1+deb12u2 [libzip]=libzip_1.7.3-1 [libxlsxwriter]=libxlsxwriter_1.1.4-2
  [zlib]=zlib_1.2.13.dfsg-1)

fetch_debian_source() {
  local apt="$1" pkg="$2" file="$3"
  [ -f "$apt/src/$pkg/$file" ] && return 0
  rm -rf "$apt/src/$pkg" "$apt/src/${pkg}_"*
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/src"
  echo 'deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main' \
    >"$apt/sources.list"
  local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
              -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
  echo "Fetching the $pkg source package" >&2
  if ! { apt-get -q "${opts[@]}" update &&
         (cd "$apt/src" && apt-get -q "${opts[@]}" source --download-only "$pkg") &&
         (cd "$apt/src" && dpkg-source -x ./"${pkg}"_*.dsc "$pkg"); } >"$apt/log" 2>&1; then
    cat "$apt/log" >&2
    echo "Could not get the $pkg source package (see above)" >&2
    exit 1
  fi
  local want="${debian_source_version[$pkg]-}"
  [ -z "$want" ] || [ -f "$apt/src/$want.dsc" ] ||
    echo "Note: built $(cd "$apt/src" && ls "${pkg}"_*.dsc), not $want.dsc" >&2
}

single_source_lib() {
  local apt="$1" deps="$2" cc="$3" ar="$4" pkg="$5" name="$6" src="$7" header="$8"
  shift 8
  [ -f "$deps/lib/lib$name.a" ] && [ -f "$deps/include/$header" ] && return 0
  fetch_debian_source "$apt" "$pkg" "$src"
  # Debian's source as it is, so its warnings are not this project's.
  # shellcheck disable=SC2086  # the compiler comes with its flags
  $cc "$@" -c "$apt/src/$pkg/$src" -o "$apt/src/$name.o"
  rm -f "$deps/lib/lib$name.a"
  "$ar" rcs "$deps/lib/lib$name.a" "$apt/src/$name.o"
  cp "$apt/src/$pkg/$header" "$deps/include/$header"
}
