# The web build (emcmake cmake): the engine, the game and the host's shared services compiled to
# WebAssembly, linked against the libraries scripts/build-web-deps.sh built from Debian sources
# (ZORVANE_WEB_DEPS is their prefix). No emscripten port is used. The page, the asset packs and the
# service worker are put beside the loader by `make web` (web/package.py).
set(ZORVANE_WEB_DEPS "" CACHE PATH "Prefix of the web libraries (scripts/build-web-deps.sh prints it)")
set(ZORVANE_WEB_ASSETS "" CACHE PATH "Generated asset folder packed for the page")
if(NOT EXISTS "${ZORVANE_WEB_DEPS}/.complete")
  message(FATAL_ERROR "ZORVANE_WEB_DEPS (${ZORVANE_WEB_DEPS}) holds no finished library build: run scripts/build-web-deps.sh")
endif()

set(WEB_LIB ${ZORVANE_WEB_DEPS}/lib)
set(WEB_INCLUDE ${ZORVANE_WEB_DEPS}/include)

# Only the property-list reader catches exceptions (it reports parse errors by throwing). Code built
# with -fexceptions makes every call that may throw through a JavaScript trampoline, so the rest is
# built without: a throw there ends the program, as an uncaught one does anyway.
set(ZORVANE_WEB_FLAGS -fexceptions)
set(ZORVANE_WEB_CATCHING_SOURCES ${CMAKE_SOURCE_DIR}/engine/storage/PropertyList.cpp)
add_compile_options(-Wall -Wextra -Wshadow)
if(ZORVANE_WERROR)
  add_compile_options(-Werror)
endif()

add_library(zorvane_web_deps INTERFACE)
target_include_directories(zorvane_web_deps SYSTEM INTERFACE ${WEB_INCLUDE} ${WEB_INCLUDE}/SDL2 ${WEB_INCLUDE}/freetype2)
target_link_libraries(zorvane_web_deps INTERFACE
  ${WEB_LIB}/libSDL2_mixer.a ${WEB_LIB}/libSDL2.a ${WEB_LIB}/libfreetype.a ${WEB_LIB}/libpng16.a
  ${WEB_LIB}/libz.a ${WEB_LIB}/libsqlite3.a ${WEB_LIB}/libpugixml.a ${WEB_LIB}/libbox2d.a)

# --- engine, game, host services (the same sources as the desktop build) -------------------
set(ZEN_ENGINE_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/engine-include)
file(MAKE_DIRECTORY ${ZEN_ENGINE_INCLUDE_ROOT})
if(NOT EXISTS ${ZEN_ENGINE_INCLUDE_ROOT}/engine)
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/engine ${ZEN_ENGINE_INCLUDE_ROOT}/engine SYMBOLIC)
endif()
file(GLOB_RECURSE ENGINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/*.cpp)
add_library(zen_engine STATIC ${ENGINE_SOURCES})
set_source_files_properties(${ZORVANE_WEB_CATCHING_SOURCES} PROPERTIES COMPILE_OPTIONS "${ZORVANE_WEB_FLAGS}")
target_include_directories(zen_engine PUBLIC ${ZEN_ENGINE_INCLUDE_ROOT})
target_link_libraries(zen_engine PUBLIC zorvane_web_deps)

file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Classes/*.cpp)
add_library(zorvane_game STATIC ${GAME_SOURCES})
target_include_directories(zorvane_game PUBLIC ${CMAKE_SOURCE_DIR}/Classes)
target_link_libraries(zorvane_game PUBLIC zen_engine)

# The host's shared services (command line, host methods, plug-in stand-ins, screenshots); the
# desktop main is replaced by the web one.
file(GLOB_RECURSE HOST_LIB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/*.cpp)
list(FILTER HOST_LIB_SOURCES EXCLUDE REGEX ".*/host/main\\.cpp$")
# The desktop's score client talks HTTP from a thread of its own (the page sends through fetch,
# web/src/WebScores.cpp); the replay checker is a program of its own.
list(FILTER HOST_LIB_SOURCES EXCLUDE REGEX ".*/host/scores/ScoresClient\\.cpp$")
list(APPEND HOST_LIB_SOURCES ${CMAKE_SOURCE_DIR}/server/Wire.cpp)
list(FILTER HOST_LIB_SOURCES EXCLUDE REGEX ".*/host/replay/check_main\\.cpp$")
add_library(zorvane_host STATIC ${HOST_LIB_SOURCES})
target_include_directories(zorvane_host PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(zorvane_host PUBLIC zorvane_game zen_engine)
# A replay names the build that made it (the server checks only its own).
target_compile_definitions(zorvane_host PRIVATE ZORVANE_VERSION_TEXT="${PROJECT_VERSION}")

file(GLOB WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/src/*.cpp)
add_executable(zorvane ${WEB_SOURCES})
target_link_libraries(zorvane PRIVATE zorvane_host)
set_target_properties(zorvane PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/out)
target_link_options(zorvane PRIVATE
  ${ZORVANE_WEB_FLAGS}
  "SHELL:-s DISABLE_EXCEPTION_CATCHING=0"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1"
  "SHELL:-s INITIAL_MEMORY=134217728"
  "SHELL:-s MIN_WEBGL_VERSION=1"
  "SHELL:-s MAX_WEBGL_VERSION=2"
  "SHELL:-s FULL_ES2=1"
  "SHELL:-s FORCE_FILESYSTEM=1"
  "SHELL:-s EXIT_RUNTIME=0"
  "SHELL:-s ENVIRONMENT=web"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=['FS','ccall','cwrap','UTF8ToString','addRunDependency','removeRunDependency']"
  "SHELL:-s EXPORTED_FUNCTIONS=['_main','_zorvane_web_visibility','_zorvane_web_run_frames','_zorvane_web_frame_stats','_zorvane_web_key_back','_zorvane_web_probe','_zorvane_web_scores_answer','_zorvane_web_scores_probe']"
  # SDL's audio resumes its context on the first gesture through these (read from a file: a '$'
  # does not survive make and the shell).
  "SHELL:-s DEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/src/library_funcs.json"
  # glGetError without a round trip to the GPU process on every call.
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/src/library_gl_errors.js"
  -lidbfs.js)
set_property(TARGET zorvane APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/src/library_gl_errors.js)
