# GoogleTest: the installed library in a native build. A cross build has no
# GoogleTest for its target, so it builds Debian's source package
# (googletest, in /usr/src/googletest) with the cross compiler.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest REQUIRED)
  return()
endif()

set(LUMIVEX_GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH
    "GoogleTest's source tree, built for a cross build")
if(NOT EXISTS ${LUMIVEX_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "no GoogleTest source in ${LUMIVEX_GOOGLETEST_SOURCE} "
                      "(package googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${LUMIVEX_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# GoogleTest's own build names its targets GTest::gtest and so on as the
# installed package does; older sources did not.
foreach(lib gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${lib})
    add_library(GTest::${lib} ALIAS ${lib})
  endif()
endforeach()
