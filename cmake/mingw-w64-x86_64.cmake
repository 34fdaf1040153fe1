# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (package
# g++-mingw-w64-x86-64-posix: the POSIX thread model, which std::thread and
# std::mutex need).
#
# Two folders beside the MinGW tree, both made by scripts/windows.sh:
#   LUMIVEX_WINDOWS_QT    Qt for Windows (../shared/toolchains/qt6-mingw-*.tar.xz
#                         unpacked); Debian's moc, rcc and uic of the same
#                         version are the host tools.
#   LUMIVEX_WINDOWS_DEPS  hidapi, SQLite and libpq for Windows with their
#                         pkg-config files (scripts/windows-deps.sh).
# Programs link MinGW's C++ runtime as DLLs, as Qt's DLLs do, so that one
# runtime serves the whole process; the build copies those DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LUMIVEX_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LUMIVEX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LUMIVEX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${LUMIVEX_MINGW_TRIPLE}-windres)

# try_compile projects see the same folders.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LUMIVEX_WINDOWS_QT LUMIVEX_WINDOWS_DEPS)

# Libraries and headers come from the MinGW tree and the two folders only;
# programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${LUMIVEX_MINGW_TRIPLE})
foreach(folder IN ITEMS ${LUMIVEX_WINDOWS_QT} ${LUMIVEX_WINDOWS_DEPS})
  list(APPEND CMAKE_FIND_ROOT_PATH ${folder})
  list(APPEND CMAKE_PREFIX_PATH ${folder})
endforeach()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the Windows libraries' files only, never the host's.
if(LUMIVEX_WINDOWS_DEPS)
  set(ENV{PKG_CONFIG_LIBDIR} ${LUMIVEX_WINDOWS_DEPS}/lib/pkgconfig)
else()
  set(ENV{PKG_CONFIG_LIBDIR} /usr/${LUMIVEX_MINGW_TRIPLE}/lib/pkgconfig)
endif()
set(ENV{PKG_CONFIG_PATH} "")

if(LUMIVEX_WINDOWS_QT)
  execute_process(COMMAND gcc -dumpmachine OUTPUT_VARIABLE host_triple
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(QT_HOST_PATH /usr)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${host_triple}/cmake)
  set(Qt6HostInfo_DIR /usr/lib/${host_triple}/cmake/Qt6HostInfo)
endif()

# ctest runs the Windows programs through Wine.
find_program(LUMIVEX_WINE NAMES wine wine64)
if(LUMIVEX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LUMIVEX_WINE})
endif()
