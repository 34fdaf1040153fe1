# lumivex --exit-after-start, headless, the settings file in a scratch folder:
# the program ends by itself with exit code 0, and leaves behind only the
# settings file as a close writes it (no temporary file). A first start
# creates the default file; a stored Chinese file comes back unchanged.
#   cmake -DLUMIVEX=<program> -DSCRATCH=<folder> -P exit_after_start.cmake
cmake_minimum_required(VERSION 3.25)
set(ENV{QT_QPA_PLATFORM} offscreen)
set(settings "${SCRATCH}/IR_SET.txt")
set(ENV{LUMIVEX_SETTINGS} "${settings}")
# Qt's runtime folder, made in the temporary folder when this is not set.
set(runtime "${SCRATCH}-runtime")
file(REMOVE_RECURSE "${runtime}")
file(MAKE_DIRECTORY "${runtime}")
file(CHMOD "${runtime}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{XDG_RUNTIME_DIR} "${runtime}")

function(run_once)
  execute_process(COMMAND "${LUMIVEX}" --exit-after-start
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  if(NOT rc STREQUAL "0")
    message(FATAL_ERROR "exit code ${rc}\n${out}\n${err}")
  endif()
  file(GLOB left RELATIVE "${SCRATCH}" "${SCRATCH}/*")
  if(NOT left STREQUAL "IR_SET.txt")
    message(FATAL_ERROR "files left in the scratch folder: ${left}")
  endif()
endfunction()

function(expect_settings expected)
  # Compared as bytes: the line ends are part of the format.
  file(READ "${settings}" actual HEX)
  string(HEX "${expected}" expected_hex)
  if(NOT actual STREQUAL expected_hex)
    message(FATAL_ERROR "settings file (hex): ${actual}\nexpected: ${expected_hex}")
  endif()
endfunction()

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
run_once()
expect_settings("LANGUAGE=1\r\nPASS_RANGE=20%\r\nSOUND=ON\r\n20\r\n")

set(chinese "LANGUAGE=0\r\nPASS_RANGE=35%\r\nSOUND=OFF\r\n17\r\n")
file(WRITE "${settings}" "${chinese}")
run_once()
expect_settings("${chinese}")

# A damaged settings file gives a message at start-up; the program still ends
# by itself, and the damaged file is kept beside the new one.
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
file(WRITE "${settings}" "no settings here\n")
execute_process(COMMAND "${LUMIVEX}" --exit-after-start
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "with a damaged settings file: exit code ${rc}\n${out}\n${err}")
endif()
if(NOT EXISTS "${settings}.bad")
  message(FATAL_ERROR "the damaged settings file was not kept")
endif()
expect_settings("LANGUAGE=1\r\nPASS_RANGE=20%\r\nSOUND=ON\r\n20\r\n")

# Qt's own options are taken beside the program's; an option neither knows is
# refused with the usage and exit code 2.
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND "${LUMIVEX}" -platform offscreen -style Fusion --exit-after-start
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "with Qt's options: exit code ${rc}\n${out}\n${err}")
endif()
execute_process(COMMAND "${LUMIVEX}" --exit-after-start --no-such-option
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT rc STREQUAL "2" OR NOT err MATCHES "no-such-option" OR NOT err MATCHES "usage: lumivex")
  message(FATAL_ERROR "an unknown option: exit code ${rc}\n${out}\n${err}")
endif()
execute_process(COMMAND "${LUMIVEX}" --help
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT rc STREQUAL "0" OR NOT out MATCHES "-platform NAME")
  message(FATAL_ERROR "--help: exit code ${rc}\n${out}\n${err}")
endif()
file(REMOVE_RECURSE "${runtime}")
