# Settings shared by every target of the project.
add_library(lumivex_settings INTERFACE)
target_compile_options(lumivex_settings INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wold-style-cast>
  $<$<CXX_COMPILER_ID:MSVC>:/W4 /utf-8>)
if(LUMIVEX_WERROR)
  target_compile_options(lumivex_settings INTERFACE
    $<$<CXX_COMPILER_ID:GNU,Clang>:-Werror> $<$<CXX_COMPILER_ID:MSVC>:/WX>)
endif()

# The fuzz build instruments every target for libFuzzer and the sanitizers;
# the fuzz targets add libFuzzer's main (fuzz/CMakeLists.txt).
if(LUMIVEX_BUILD_FUZZ)
  set(LUMIVEX_SANITIZE "address,undefined,fuzzer-no-link")
endif()
if(LUMIVEX_SANITIZE)
  target_compile_options(lumivex_settings INTERFACE
    -fsanitize=${LUMIVEX_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all
    # GCC's instrumented code makes -Wmaybe-uninitialized report library
    # internals (std::regex, std::function) that are initialised.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  target_link_options(lumivex_settings INTERFACE -fsanitize=${LUMIVEX_SANITIZE})
endif()

# Extra settings for Qt code: no implicit char* <-> QString, typed connects only.
add_library(lumivex_qt_settings INTERFACE)
target_compile_definitions(lumivex_qt_settings INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
  QT_NO_CAST_FROM_BYTEARRAY QT_NO_SIGNALS_SLOTS_KEYWORDS)

# Hardening as Debian builds its packages (lintian checks both in ours):
# checked string and memory calls in optimised builds, and relocations made
# read-only before the program starts.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT LUMIVEX_SANITIZE)
  target_compile_options(lumivex_settings INTERFACE
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
  target_link_options(lumivex_settings INTERFACE LINKER:-z,relro,-z,now)
endif()
