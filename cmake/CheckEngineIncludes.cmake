# Fails, naming each file and include, when
#  - a file under engine/ includes a game (Classes/) or host (host/) header, or climbs out of engine/
#    with "../";
#  - a file under engine/ includes a folder of a higher layer (a back edge). The layers, lowest
#    first; a folder may include its own layer and the ones below it:
#        base  ->  storage text render audio  ->  scene action input particle  ->  platform
#    A folder of engine/ that is in no layer fails too, so a new folder gets a place first;
#  - a file under one of CLIENT_DIRS (the game, the host) includes a header private to the engine:
#    anything in a backend subfolder (engine/<folder>/<backend>/..., e.g. the SDL window) and the
#    headers listed in ENGINE_PRIVATE_HEADERS below.
# Run as: cmake -DENGINE_DIR=<engine folder> [-DCLIENT_DIRS=<dir;dir>] -P CheckEngineIncludes.cmake
if(NOT ENGINE_DIR)
  message(FATAL_ERROR "CheckEngineIncludes: ENGINE_DIR is not set")
endif()

set(ENGINE_LAYERS "base" "storage text render audio" "scene action input particle" "platform")
set(ENGINE_PRIVATE_HEADERS "render/HiddenSurface.h;render/RenderPlan.h;render/GLES2Backend.h")

# Layer index of each folder.
set(index 0)
foreach(layer ${ENGINE_LAYERS})
  string(REPLACE " " ";" folders "${layer}")
  foreach(folder ${folders})
    set(layer_of_${folder} ${index})
  endforeach()
  math(EXPR index "${index} + 1")
endforeach()

function(include_lines file out)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files ${ENGINE_DIR}/*.h ${ENGINE_DIR}/*.hpp ${ENGINE_DIR}/*.cpp)
set(bad "")
set(back "")
set(homeless "")
foreach(f ${files})
  file(RELATIVE_PATH inside ${ENGINE_DIR} ${f})
  file(RELATIVE_PATH rel ${ENGINE_DIR}/.. ${f})
  string(REGEX REPLACE "/.*" "" from "${inside}")
  if(inside STREQUAL from)
    set(from "")  # a file directly in engine/ belongs to no folder
  endif()
  if(NOT DEFINED layer_of_${from})
    list(APPEND homeless "  ${rel}: engine/${from} is in no layer")
  endif()
  include_lines(${f} lines)
  foreach(line ${lines})
    string(STRIP "${line}" line)
    if(line MATCHES "[\"<](\\.\\./|Classes/|host/)")
      list(APPEND bad "  ${rel}: ${line}")
    elseif(line MATCHES "[\"<]engine/([^/\">]+)/" AND DEFINED layer_of_${from})
      set(to "${CMAKE_MATCH_1}")
      if(NOT DEFINED layer_of_${to})
        list(APPEND back "  ${rel}: ${line} (engine/${to} is in no layer)")
      elseif(layer_of_${to} GREATER layer_of_${from})
        list(APPEND back "  ${rel}: ${line} (${from} is below ${to})")
      endif()
    endif()
  endforeach()
endforeach()

set(private "")
foreach(dir ${CLIENT_DIRS})
  file(GLOB_RECURSE client_files ${dir}/*.h ${dir}/*.hpp ${dir}/*.cpp)
  foreach(f ${client_files})
    include_lines(${f} lines)
    foreach(line ${lines})
      string(STRIP "${line}" line)
      if(NOT line MATCHES "[\"<]engine/([^\">]+)[\">]")
        continue()
      endif()
      set(header "${CMAKE_MATCH_1}")
      list(FIND ENGINE_PRIVATE_HEADERS "${header}" listed)
      if(header MATCHES "^[^/]+/[^/]+/" OR NOT listed EQUAL -1)
        file(RELATIVE_PATH rel ${dir}/.. ${f})
        list(APPEND private "  ${rel}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

set(report "")
if(bad)
  list(JOIN bad "\n" text)
  string(APPEND report "engine/ must not include the game or the host (engine code sees only engine/):\n${text}\n")
endif()
if(back)
  list(JOIN back "\n" text)
  string(APPEND report "engine/ folders include only their own layer and the ones below "
                       "(base -> storage text render audio -> scene action input particle -> platform):\n${text}\n")
endif()
if(homeless)
  list(JOIN homeless "\n" text)
  string(APPEND report "every engine/ folder needs a layer (ENGINE_LAYERS in cmake/CheckEngineIncludes.cmake):\n${text}\n")
endif()
if(private)
  list(JOIN private "\n" text)
  string(APPEND report "the game and the host must not include the engine's private headers (backends, the "
                       "hidden-surface pass):\n${text}\n")
endif()
if(report)
  message(FATAL_ERROR "${report}")
endif()
