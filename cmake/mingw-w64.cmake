# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the -posix
# compilers: the -win32 ones lack std::thread).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)

# Headers and libraries come only from the mingw tree, never the host's
# (its ncurses would otherwise be found through pkg-config).
# OVS_WIN_DEPS: the libraries built for Windows by tools/windows.sh.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE} ${OVS_WIN_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "")
set(ENV{PKG_CONFIG_PATH} "")

# GCC 12 at -O2 warns wrongly about std::string's own copies (GCC bug
# 105329); the native build keeps the warning.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")

# No DLLs beside the exe: the C++ runtime and winpthread go inside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# CTest (and test discovery) run the test programs under wine, quietly and
# in the build's own prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine.sh)
