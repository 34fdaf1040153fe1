# The header-only libraries the core and the command line use: nlohmann-json
# and CLI11, from Debian's packages. A native build finds them through their
# CMake packages. A cross build cannot put the host's /usr/include on its
# include path (the host C library would shadow the target's), so it copies
# the two header trees into the build folder and offers the same targets.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(nlohmann_json 3 REQUIRED)
  find_package(CLI11 2 REQUIRED)
  return()
endif()

set(LUMIVEX_HOST_INCLUDE "/usr/include" CACHE PATH
    "Where the host keeps the headers of nlohmann-json and CLI11")
set(staged ${CMAKE_BINARY_DIR}/header-libraries)
foreach(tree nlohmann CLI)
  if(NOT EXISTS ${LUMIVEX_HOST_INCLUDE}/${tree})
    message(FATAL_ERROR "${LUMIVEX_HOST_INCLUDE}/${tree} is missing "
                        "(packages nlohmann-json3-dev and libcli11-dev)")
  endif()
  file(COPY ${LUMIVEX_HOST_INCLUDE}/${tree} DESTINATION ${staged})
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${staged})
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${staged})
