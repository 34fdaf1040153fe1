# What the Windows programs need beside them, in one list: MinGW's C++
# runtime, Qt's DLLs and plugins, and libpq. The build copies them into bin/
# so that the programs and the tests run from there (under Wine, too), and the
# installer ships the same files (packaging/windows). scripts/windows.sh checks
# with objdump that every DLL the shipped files import is in this list or is
# part of Windows.

# name;folder pairs: the file and the folder beside the program it goes into.
set(LUMIVEX_WINDOWS_RUNTIME)
foreach(name libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "MinGW's ${name} not found")
  endif()
  list(APPEND LUMIVEX_WINDOWS_RUNTIME "${path}|.")
endforeach()

if(LUMIVEX_BUILD_DATABASES)
  find_file(LUMIVEX_LIBPQ_DLL libpq.dll PATH_SUFFIXES bin REQUIRED)
  list(APPEND LUMIVEX_WINDOWS_RUNTIME "${LUMIVEX_LIBPQ_DLL}|.")
endif()

if(LUMIVEX_BUILD_UI)
  get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
  get_filename_component(qt_bin ${qt_core_dll} DIRECTORY)
  get_filename_component(qt_plugins ${qt_bin}/../plugins ABSOLUTE)
  foreach(module Core Gui Widgets PrintSupport)
    list(APPEND LUMIVEX_WINDOWS_RUNTIME "${qt_bin}/Qt6${module}.dll|.")
  endforeach()
  list(APPEND LUMIVEX_WINDOWS_RUNTIME
       "${qt_plugins}/platforms/qwindows.dll|platforms"
       "${qt_plugins}/styles/qwindowsvistastyle.dll|styles")
  # For the tests only: the headless platform and Qt Test.
  set(LUMIVEX_WINDOWS_TEST_RUNTIME "${qt_plugins}/platforms/qoffscreen.dll|platforms"
                                   "${qt_bin}/Qt6Test.dll|.")
endif()

foreach(entry IN LISTS LUMIVEX_WINDOWS_RUNTIME LUMIVEX_WINDOWS_TEST_RUNTIME)
  string(REPLACE "|" ";" pair "${entry}")
  list(GET pair 0 file)
  list(GET pair 1 folder)
  file(COPY ${file} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${folder})
endforeach()
