# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix thread
# model: g++-mingw-w64-x86-64-posix). The programs are linked statically, so
# that an .exe runs without the compiler's DLLs beside it; with
# TESSARO_WINDOWS_SHARED_RUNTIME (the build on Qt's DLLs, which use the
# compiler's DLLs themselves) only those that link no Qt are, and the
# program on Qt shares the compiler's DLLs with Qt.
#
# The libraries built for Windows (libbz2, zlib, libzip, libxlsxwriter,
# pugixml, GoogleTest, the json header) lie under TESSARO_WINDOWS_DEPS,
# which scripts/windows-deps.sh fills; nothing else is looked for, so that no
# Linux library of the build machine is taken. pkg-config reads the .pc files
# of that prefix alone.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT TESSARO_WINDOWS_DEPS)
    set(TESSARO_WINDOWS_DEPS "${CMAKE_CURRENT_LIST_DIR}/../build-windows/deps/prefix")
endif()
get_filename_component(TESSARO_WINDOWS_DEPS "${TESSARO_WINDOWS_DEPS}" ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${TESSARO_WINDOWS_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "${TESSARO_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

if(NOT TESSARO_WINDOWS_SHARED_RUNTIME)
    set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()
