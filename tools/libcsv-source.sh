# Sourced by the cross builds (tools/windows.sh, tools/web.sh): Debian has
# libcsv built only for Linux, so its source package, fetched and checked by
# apt against Debian's signed index, is unpacked for them to compile.
#   fetch_libcsv_source DIR   leaves the sources in DIR/src/libcsv
fetch_libcsv_source() {
  local apt="$1" csv_version=libcsv_3.0.3+dfsg-6
  [ -f "$apt/src/libcsv/libcsv.c" ] && return 0
  rm -rf "$apt/src"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/src"
  echo 'deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main' \
    >"$apt/sources.list"
  local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
              -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
  echo "Fetching the libcsv source package" >&2
  if ! { apt-get -q "${opts[@]}" update &&
         (cd "$apt/src" && apt-get -q "${opts[@]}" source --download-only libcsv) &&
         (cd "$apt/src" && dpkg-source -x ./libcsv_*.dsc libcsv); } >"$apt/log" 2>&1; then
    cat "$apt/log" >&2
    echo "Could not get the libcsv source package (see above)" >&2
    exit 1
  fi
  [ -f "$apt/src/$csv_version.dsc" ] ||
    echo "Note: built $(cd "$apt/src" && ls libcsv_*.dsc), not $csv_version.dsc" >&2
}
