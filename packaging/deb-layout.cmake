# Run by CPack on the staged tree before it becomes the .deb: Debian keeps game binaries in
# /usr/games. The binary finds ../share/zorvane/assets from there just the same.
file(GLOB_RECURSE staged_binaries "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/usr/bin/zorvane")
if(NOT staged_binaries)
  file(GLOB staged_binaries "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/zorvane")
endif()
foreach(bin IN LISTS staged_binaries)
  get_filename_component(usr "${bin}" DIRECTORY)
  get_filename_component(usr "${usr}" DIRECTORY)
  file(MAKE_DIRECTORY "${usr}/games")
  file(RENAME "${bin}" "${usr}/games/zorvane")
  # The score server and its replay checker stay in /usr/bin.
  file(GLOB rest "${usr}/bin/*")
  if(NOT rest)
    file(REMOVE_RECURSE "${usr}/bin")
  endif()
endforeach()
