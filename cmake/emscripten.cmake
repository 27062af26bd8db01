# The page's build with Debian's emscripten: its own toolchain file, with
# the libraries built for the browser by tools/web.sh (OVS_WEB_DEPS) added
# to where the look-ups search.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
list(APPEND CMAKE_FIND_ROOT_PATH ${OVS_WEB_DEPS})
