# Sourced by the cross builds (tools/windows.sh, tools/web.sh): the
# workbook's libraries, libxlsxwriter, libzip and expat (and zlib where the
# target has none), which Debian builds only for Linux. Their source
# packages, fetched and checked by apt against Debian's signed index as
# libcsv's is, are built here as static libraries with CMake.
#   build_workbook_libs APTDIR DEPS CMAKE...   installs them into DEPS; CMAKE
#                                              is the configure command and
#                                              its target's arguments
#   workbook_libs_built DEPS                   whether they are there
workbook_libs_built() {
  local deps="$1" lib
  for lib in libxlsxwriter.a libzip.a libexpat.a; do
    [ -f "$deps/lib/$lib" ] || return 1
  done
}

fetch_debian_source() {
  local apt="$1" pkg="$2"
  [ -d "$apt/src/$pkg" ] && return 0
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/src"
  echo 'deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main' \
    >"$apt/sources.list"
  local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
              -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
  echo "Fetching the $pkg source package" >&2
  if ! { { [ -f "$apt/lists/updated" ] || { apt-get -q "${opts[@]}" update && touch "$apt/lists/updated"; }; } &&
         (cd "$apt/src" && apt-get -q "${opts[@]}" source --download-only "$pkg") &&
         (cd "$apt/src" && dpkg-source -x ./"${pkg}"_*.dsc "$pkg"); } >"$apt/log" 2>&1; then
    cat "$apt/log" >&2
    echo "Could not get the $pkg source package (see above)" >&2
    exit 1
  fi
}

# build_one APTDIR DEPS PKG SOURCE-SUBDIR CMAKE... -- OPTIONS...
build_one() {
  local apt="$1" deps="$2" pkg="$3" sub="$4"
  shift 4
  local cmake=()
  while [ "$1" != -- ]; do cmake+=("$1"); shift; done
  shift
  fetch_debian_source "$apt" "$pkg"
  local build="$apt/build/$pkg"
  echo "Building $pkg for the cross build" >&2
  if ! { "${cmake[@]}" -S "$apt/src/$pkg/$sub" -B "$build" -DCMAKE_BUILD_TYPE=Release \
           -DCMAKE_INSTALL_PREFIX="$deps" -DCMAKE_PREFIX_PATH="$deps" -DBUILD_SHARED_LIBS=OFF \
           -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" &&
         cmake --build "$build" -j "${JOBS:-2}" && cmake --install "$build"; } >"$apt/build-$pkg.log" 2>&1; then
    tail -40 "$apt/build-$pkg.log" >&2
    echo "Could not build $pkg (see $apt/build-$pkg.log)" >&2
    exit 1
  fi
}

# ZLIB: the zlib to build against, as CMake's -D arguments.
build_workbook_libs() {
  local apt="$1" deps="$2"
  shift 2
  local cmake=("$@")
  workbook_libs_built "$deps" && return 0
  local zlib=()
  if [ -n "${WORKBOOK_ZLIB:-}" ]; then
    zlib=(-DZLIB_LIBRARY="$WORKBOOK_ZLIB" -DZLIB_INCLUDE_DIR="$WORKBOOK_ZLIB_INCLUDE")
  else
    build_one "$apt" "$deps" zlib . "${cmake[@]}" -- -DZLIB_BUILD_EXAMPLES=OFF
    # zlib installs its static library as libz.a beside the shared one.
    zlib=(-DZLIB_LIBRARY="$deps/lib/libz.a" -DZLIB_INCLUDE_DIR="$deps/include")
  fi
  # Without DTDs: no part of a workbook has one (the reader refuses them),
  # and Debian's patches test XML_DTD as autotools define it, not CMake.
  build_one "$apt" "$deps" expat expat "${cmake[@]}" -- -DEXPAT_BUILD_TOOLS=OFF \
    -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF \
    -DEXPAT_BUILD_PKGCONFIG=OFF -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_FUZZERS=OFF \
    -DEXPAT_DTD=OFF
  build_one "$apt" "$deps" libzip . "${cmake[@]}" -- "${zlib[@]}" -DENABLE_BZIP2=OFF \
    -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF \
    -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF \
    -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  build_one "$apt" "$deps" libxlsxwriter . "${cmake[@]}" -- "${zlib[@]}" -DBUILD_TESTS=OFF \
    -DBUILD_EXAMPLES=OFF
}
