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
set(LUMIVEX_ADAPTERS hid sqlite postgres sound)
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

function(_lumivex_allowed_folders folder out_allowed)
  set(core_all "")
  foreach(area IN LISTS LUMIVEX_CORE_AREAS)
    list(APPEND core_all core/${area})
  endforeach()
  set(adapters_all "")
  foreach(adapter IN LISTS LUMIVEX_ADAPTERS)
    list(APPEND adapters_all adapters/${adapter})
  endforeach()
  set(allowed "${folder}")
  if(folder MATCHES "^core/(.+)$")
    list(FIND LUMIVEX_CORE_AREAS "${CMAKE_MATCH_1}" rank)
    if(rank LESS 0)
      message(FATAL_ERROR "core/${CMAKE_MATCH_1} is not in LUMIVEX_CORE_AREAS (cmake/Layers.cmake)")
    endif()
    if(rank GREATER 0)
      math(EXPR last "${rank} - 1")
      foreach(i RANGE ${last})
        list(GET LUMIVEX_CORE_AREAS ${i} below)
        list(APPEND allowed core/${below})
      endforeach()
    endif()
  elseif(folder MATCHES "^adapters/(.+)$")
    if(NOT CMAKE_MATCH_1 IN_LIST LUMIVEX_ADAPTERS)
      message(FATAL_ERROR "adapters/${CMAKE_MATCH_1} is not in LUMIVEX_ADAPTERS (cmake/Layers.cmake)")
    endif()
    list(APPEND allowed ${core_all})
  elseif(folder MATCHES "^ui/(.+)$")
    list(FIND LUMIVEX_UI_PARTS "${CMAKE_MATCH_1}" rank)
    if(rank LESS 0)
      message(FATAL_ERROR "ui/${CMAKE_MATCH_1} is not in LUMIVEX_UI_PARTS (cmake/Layers.cmake)")
    endif()
    if(rank GREATER 0)
      math(EXPR last "${rank} - 1")
      foreach(i RANGE ${last})
        list(GET LUMIVEX_UI_PARTS ${i} below)
        list(APPEND allowed ui/${below})
      endforeach()
    endif()
    list(APPEND allowed ${core_all} ${adapters_all})
  elseif(folder STREQUAL "cli")
    list(APPEND allowed ${core_all} ${adapters_all})
  elseif(folder STREQUAL "app")
    list(APPEND allowed ${core_all} ${adapters_all})
    foreach(part IN LISTS LUMIVEX_UI_PARTS)
      list(APPEND allowed ui/${part})
    endforeach()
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
