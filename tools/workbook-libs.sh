# Sourced by the cross builds (tools/windows.sh, tools/web.sh) and the
# portable program's (tools/dist.sh): the workbook's libraries,
# libxlsxwriter, libzip and expat (and zlib where the target has none),
# which Debian builds only for Linux and, but for expat, only shared. Their source
# packages, fetched and checked by apt against Debian's signed index
# (fetch_debian_source, tools/debian-source.sh, sourced first), are built
# here as static libraries with CMake.
#   build_zlib APTDIR DEPS CC AR               zlib into DEPS
#   build_workbook_libs APTDIR DEPS CMAKE...   the others into DEPS; CMAKE
#                                              is the configure command and
#                                              its target's arguments
#   workbook_libs_built DEPS                   whether they are there
workbook_libs_built() {
  local deps="$1" lib
  for lib in libxlsxwriter.a libzip.a libexpat.a; do
    [ -f "$deps/lib/$lib" ] || return 1
  done
}

# build_one APTDIR DEPS PKG SOURCE-SUBDIR CMAKE... -- OPTIONS...
build_one() {
  local apt="$1" deps="$2" pkg="$3" sub="$4"
  shift 4
  local cmake=()
  while [ "$1" != -- ]; do cmake+=("$1"); shift; done
  shift
  fetch_debian_source "$apt" "$pkg" "$sub/CMakeLists.txt"
  local build="$apt/build/$pkg"
  echo "Building $pkg from its Debian source" >&2
  if ! { "${cmake[@]}" -S "$apt/src/$pkg/$sub" -B "$build" -DCMAKE_BUILD_TYPE=MinSizeRel \
           -DCMAKE_INSTALL_PREFIX="$deps" -DCMAKE_PREFIX_PATH="$deps" -DBUILD_SHARED_LIBS=OFF \
           -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" &&
         cmake --build "$build" -j "${JOBS:-2}" && cmake --install "$build"; } >"$apt/build-$pkg.log" 2>&1; then
    tail -40 "$apt/build-$pkg.log" >&2
    echo "Could not build $pkg (see $apt/build-$pkg.log)" >&2
    exit 1
  fi
}

# zlib's own CMake file wants sources Debian leaves out, so its library is
# compiled file by file, as libcsv is.
#   build_zlib APTDIR DEPS CC AR
build_zlib() {
  local apt="$1" deps="$2" cc="$3" ar="$4" f objs=()
  [ -f "$deps/lib/libz.a" ] && return 0
  fetch_debian_source "$apt" zlib zlib.h
  mkdir -p "$apt/build/zlib" "$deps/lib" "$deps/include"
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
           inftrees trees uncompr zutil; do
    "$cc" -O2 -DHAVE_UNISTD_H -DHAVE_STDARG_H -c "$apt/src/zlib/$f.c" -o "$apt/build/zlib/$f.o"
    objs+=("$apt/build/zlib/$f.o")
  done
  "$ar" rcs "$deps/lib/libz.a" "${objs[@]}"
  cp "$apt/src/zlib/zlib.h" "$deps/include/"
  # As zlib's configure makes it, so its users see the types it was built with.
  sed -e 's/^#ifdef HAVE_UNISTD_H.*/#if 1/' -e 's/^#ifdef HAVE_STDARG_H.*/#if 1/' \
    "$apt/src/zlib/zconf.h" >"$deps/include/zconf.h"
}

# WORKBOOK_ZLIB and WORKBOOK_ZLIB_INCLUDE: the zlib to build on; by
# default the one build_zlib left in DEPS. WORKBOOK_LIBZIP_SIZES: the type
# sizes for libzip, where CMake cannot read them from the compiler's output.
build_workbook_libs() {
  local apt="$1" deps="$2"
  shift 2
  local cmake=("$@")
  workbook_libs_built "$deps" && return 0
  local zlib=(-DZLIB_LIBRARY="${WORKBOOK_ZLIB:-$deps/lib/libz.a}"
              -DZLIB_INCLUDE_DIR="${WORKBOOK_ZLIB_INCLUDE:-$deps/include}")
  # Without DTDs: no part of a workbook has one (the reader refuses them),
  # and Debian's patches test XML_DTD as autotools define it, not CMake.
  build_one "$apt" "$deps" expat expat "${cmake[@]}" -- -DEXPAT_BUILD_TOOLS=OFF \
    -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF \
    -DEXPAT_BUILD_PKGCONFIG=OFF -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_FUZZERS=OFF \
    -DEXPAT_DTD=OFF
  build_one "$apt" "$deps" libzip . "${cmake[@]}" -- "${zlib[@]}" ${WORKBOOK_LIBZIP_SIZES:-} -DENABLE_BZIP2=OFF \
    -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF \
    -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF \
    -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  build_one "$apt" "$deps" libxlsxwriter . "${cmake[@]}" -- "${zlib[@]}" -DBUILD_TESTS=OFF \
    -DBUILD_EXAMPLES=OFF
}
