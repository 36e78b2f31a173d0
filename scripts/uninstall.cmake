# Removes every file the last install wrote, as listed in its manifest, then
# the engine's own data directory when that is left empty. The manifest holds
# the paths under the prefix; a staging directory in DESTDIR goes in front,
# as it did for the install. Run as
#   DESTDIR=/staging cmake -DMANIFEST=build/install_manifest.txt -P scripts/uninstall.cmake
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "${MANIFEST} not found: nothing was installed from this build")
endif()
file(STRINGS "${MANIFEST}" installed)
foreach(listed IN LISTS installed)
  set(file "$ENV{DESTDIR}${listed}")
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  else()
    message(STATUS "Not found (already removed, or installed with another DESTDIR): ${file}")
  endif()
  get_filename_component(directory "${file}" DIRECTORY)
  get_filename_component(directoryName "${directory}" NAME)
  if(directoryName STREQUAL "zorv" AND IS_DIRECTORY "${directory}")
    # rmdir leaves a directory that still holds anything.
    execute_process(COMMAND rmdir "${directory}" RESULT_VARIABLE kept ERROR_QUIET)
    if(NOT kept)
      message(STATUS "Removing ${directory}")
    endif()
  endif()
endforeach()
