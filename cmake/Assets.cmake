# Runs the asset generator when the generator or its inputs change; output lands in the build tree.
file(GLOB_RECURSE ZORVANE_ASSET_INPUTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
list(FILTER ZORVANE_ASSET_INPUTS EXCLUDE REGEX ".*/__pycache__/.*")
set(ZORVANE_ASSET_STAMP ${ZORVANE_ASSET_DIR}/.stamp)
if(EXISTS ${CMAKE_SOURCE_DIR}/assets/generate.py)
  add_custom_command(
    OUTPUT ${ZORVANE_ASSET_STAMP}
    COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/assets/generate.py --out ${ZORVANE_ASSET_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${ZORVANE_ASSET_STAMP}
    DEPENDS ${ZORVANE_ASSET_INPUTS}
    COMMENT "Generating game assets"
    VERBATIM)
  add_custom_target(zorvane_assets ALL DEPENDS ${ZORVANE_ASSET_STAMP})
else()
  add_custom_target(zorvane_assets)
endif()
