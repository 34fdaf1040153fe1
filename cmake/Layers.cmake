# Folders are layers. A source file may include files of its own folder and of
# the folders below it, never one above or beside it:
#
#   app/                      may include ui/, adapters/, core/
#   cli/                      may include adapters/, core/ (beside ui/, never a window)
#   ui/<part>                 may include earlier ui parts, adapters/, core/
#   adapters/<adapter>        may include core/ only
#   core/<area>               may include earlier core areas only
#
# The orders below are the only place that says which area sits on which. A
# new folder goes into its list at the height it needs; configuring fails
# with the offending include line when a file reaches up or sideways.
set(LUMIVEX_CORE_AREAS
    text words charts capture formats protocols decoding tester records analysis languages)
set(LUMIVEX_ADAPTERS hid sqlite postgres sound lirc sigrok)
set(LUMIVEX_UI_PARTS widgets analyser tester analysis exchange languages)

# The folder of a project path ("core/formats/lircd.h" -> "core/formats",
# "app/main.cpp" -> "app") and the folders it may include, as a list.
function(_lumivex_layer_folder path out_folder)
  string(REGEX MATCH "^(core|adapters|ui)/[^/]+" folder "${path}")
  if(NOT folder)
    string(REGEX MATCH "^(app|cli)" folder "${path}")
  endif()
  set(${out_folder} "${folder}" PARENT_SCOPE)
endfunction()

# The folders of `layer` ("core") named in `areas` before `name`, as paths;
# fails when `name` is not in the list.
function(_lumivex_folders_below layer areas_var name out)
  list(FIND ${areas_var} "${name}" rank)
  if(rank LESS 0)
    message(FATAL_ERROR "${layer}/${name} is not in ${areas_var} (cmake/Layers.cmake)")
  endif()
  list(SUBLIST ${areas_var} 0 ${rank} below)
  list(TRANSFORM below PREPEND ${layer}/)
  set(${out} "${below}" PARENT_SCOPE)
endfunction()

function(_lumivex_allowed_folders folder out_allowed)
  set(core_all ${LUMIVEX_CORE_AREAS})
  list(TRANSFORM core_all PREPEND core/)
  set(adapters_all ${LUMIVEX_ADAPTERS})
  list(TRANSFORM adapters_all PREPEND adapters/)
  set(ui_all ${LUMIVEX_UI_PARTS})
  list(TRANSFORM ui_all PREPEND ui/)
  set(allowed "${folder}")
  if(folder MATCHES "^core/(.+)$")
    _lumivex_folders_below(core LUMIVEX_CORE_AREAS "${CMAKE_MATCH_1}" below)
    list(APPEND allowed ${below})
  elseif(folder MATCHES "^adapters/(.+)$")
    if(NOT CMAKE_MATCH_1 IN_LIST LUMIVEX_ADAPTERS)
      message(FATAL_ERROR "${folder} is not in LUMIVEX_ADAPTERS (cmake/Layers.cmake)")
    endif()
    list(APPEND allowed ${core_all})
  elseif(folder MATCHES "^ui/(.+)$")
    _lumivex_folders_below(ui LUMIVEX_UI_PARTS "${CMAKE_MATCH_1}" below)
    list(APPEND allowed ${below} ${core_all} ${adapters_all})
  elseif(folder STREQUAL "cli")
    list(APPEND allowed ${core_all} ${adapters_all})
  elseif(folder STREQUAL "app")
    list(APPEND allowed ${core_all} ${adapters_all} ${ui_all})
  endif()
  set(${out_allowed} "${allowed}" PARENT_SCOPE)
endfunction()

# Checks every source of the layered folders; fails on the first wrong include.
function(lumivex_check_layers)
  file(GLOB_RECURSE sources RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/core/*.h ${CMAKE_SOURCE_DIR}/core/*.cpp
       ${CMAKE_SOURCE_DIR}/adapters/*.h ${CMAKE_SOURCE_DIR}/adapters/*.cpp
       ${CMAKE_SOURCE_DIR}/ui/*.h ${CMAKE_SOURCE_DIR}/ui/*.cpp
       ${CMAKE_SOURCE_DIR}/app/*.h ${CMAKE_SOURCE_DIR}/app/*.cpp
       ${CMAKE_SOURCE_DIR}/cli/*.h ${CMAKE_SOURCE_DIR}/cli/*.cpp)
  set(problems "")
  foreach(source IN LISTS sources)
    _lumivex_layer_folder("${source}" folder)
    if(NOT folder)
      string(APPEND problems "\n  ${source}: not inside a layer's folder")
      continue()
    endif()
    _lumivex_allowed_folders("${folder}" allowed)
    file(STRINGS ${CMAKE_SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX MATCH "\"([^\"]+)\"" quoted "${line}")
      set(target "${CMAKE_MATCH_1}")
      _lumivex_layer_folder("${target}" target_folder)
      if(NOT target_folder)
        # Not a project path ("moc_...", a generated header): the compiler decides.
        continue()
      endif()
      if(NOT target_folder IN_LIST allowed)
        string(APPEND problems "\n  ${source} includes ${target}: ${folder} may not use ${target_folder}")
      endif()
    endforeach()
  endforeach()
  if(problems)
    message(FATAL_ERROR "An include runs against the layers (cmake/Layers.cmake):${problems}")
  endif()
endfunction()
