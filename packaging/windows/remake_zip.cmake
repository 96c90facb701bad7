# Run by CPack after it made the Windows zip: makes it again from the same
# staged files with Info-ZIP's zip, its entries sorted and no owner recorded.
# CPack's own zip lists them in the order in which the file system happens to
# list a folder, and records the user and group ids of whoever built it.

if(NOT CPACK_GENERATOR STREQUAL "ZIP")
  return()
endif()
find_program(VELMARRO_ZIP zip REQUIRED)
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${CPACK_TEMPORARY_DIRECTORY}"
     "${CPACK_TEMPORARY_DIRECTORY}/*")
list(JOIN files "\n" names)
set(names_file "${CPACK_TOPLEVEL_DIRECTORY}/zip-names")
file(WRITE "${names_file}" "${names}\n")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  file(REMOVE "${package}")
  # zip records local times: UTC's, whatever the builder's time zone.
  # -X: no owners nor extra times; -D: no entries for folders.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${VELMARRO_ZIP} -X -D -9 -q "${package}" -@
                  INPUT_FILE "${names_file}"
                  WORKING_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
