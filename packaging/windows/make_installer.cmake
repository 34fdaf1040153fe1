cmake_minimum_required(VERSION 3.25)
# Makes the installer (cmake -P, from the windows_installer target): installs
# the build into a fresh STAGE folder, strips it, lists its files for the
# installer and the uninstaller (so that the uninstaller removes exactly what
# was installed), then runs makensis on SCRIPT.
file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${STAGE}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

# Programs and DLLs without their symbols (MinGW's DLLs come with them).
file(GLOB_RECURSE binaries ${STAGE}/*.exe ${STAGE}/*.dll)
foreach(binary IN LISTS binaries)
  execute_process(COMMAND ${STRIP} --strip-unneeded ${binary} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

file(GLOB_RECURSE files RELATIVE ${STAGE} ${STAGE}/*)
list(SORT files)
set(install_lines "")
set(uninstall_lines "")
set(folders "")
set(size 0)
foreach(file IN LISTS files)
  get_filename_component(folder ${file} DIRECTORY)
  string(REPLACE "/" "\\" win_file "${file}")
  string(REPLACE "/" "\\" win_folder "${folder}")
  if(folder)
    string(APPEND install_lines "SetOutPath \"$INSTDIR\\${win_folder}\"\n")
  else()
    string(APPEND install_lines "SetOutPath \"$INSTDIR\"\n")
  endif()
  string(APPEND install_lines "File \"${STAGE}/${file}\"\n")
  string(APPEND uninstall_lines "Delete \"$INSTDIR\\${win_file}\"\n")
  if(folder AND NOT folder IN_LIST folders)
    list(APPEND folders ${folder})
  endif()
  file(SIZE ${STAGE}/${file} bytes)
  math(EXPR size "${size} + ${bytes}")
endforeach()
# Inner folders first; a folder that still holds something (not ours) stays.
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  string(REPLACE "/" "\\" win_folder "${folder}")
  string(APPEND uninstall_lines "RMDir \"$INSTDIR\\${win_folder}\"\n")
endforeach()
math(EXPR size_kb "(${size} + 1023) / 1024")
get_filename_component(list_dir ${STAGE} DIRECTORY)
file(WRITE ${list_dir}/install_files.nsh "${install_lines}")
file(WRITE ${list_dir}/uninstall_files.nsh "${uninstall_lines}")

execute_process(
  COMMAND ${MAKENSIS} -V2 -INPUTCHARSET UTF8 -DVERSION=${VERSION} -DOUTPUT=${OUTPUT}
          -DFILES=${list_dir}/install_files.nsh -DUNFILES=${list_dir}/uninstall_files.nsh
          -DSIZE_KB=${size_kb} -DICON=${STAGE}/lumivex.ico ${SCRIPT}
  COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "installer: ${OUTPUT} (installs ${size_kb} KiB)")
