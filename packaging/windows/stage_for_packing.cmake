# Run by CPack on the staged files of each Windows package before packing
# them, so that the same commit makes the same package wherever it is built:
# - the files' times become SOURCE_DATE_EPOCH, when it is set: the zip and the
#   installer record them;
# - for the installer, velmarro-files.nsh beside the staging folder lists the
#   files to install and to remove, sorted: `File /r` and CPack's own lists
#   follow the order in which the file system happens to list a folder.

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${CPACK_TEMPORARY_DIRECTORY}"
     "${CPACK_TEMPORARY_DIRECTORY}/*")
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${CPACK_TEMPORARY_DIRECTORY}"
     "${CPACK_TEMPORARY_DIRECTORY}/*")
set(folders ${entries})
list(REMOVE_ITEM folders ${files})

if(DEFINED ENV{SOURCE_DATE_EPOCH} AND entries)
  execute_process(COMMAND touch --no-dereference --date=@$ENV{SOURCE_DATE_EPOCH} -- ${entries}
                  WORKING_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}" COMMAND_ERROR_IS_FATAL ANY)
endif()

if(NOT CPACK_GENERATOR STREQUAL "NSIS")
  return()
endif()
# Each file from INST_DIR, the staging folder, into its folder under $INSTDIR.
set(install "!macro VELMARRO_INSTALL_FILES\n")
set(out_folder "")
foreach(file IN LISTS files)
  get_filename_component(folder "${file}" DIRECTORY)
  if(NOT folder STREQUAL out_folder)
    set(windows_folder "")
    if(folder)
      string(REPLACE "/" "\\" windows_folder "\\${folder}")
    endif()
    string(APPEND install "  SetOutPath \"$INSTDIR${windows_folder}\"\n")
    set(out_folder "${folder}")
  endif()
  string(APPEND install "  File \"\${INST_DIR}/${file}\"\n")
endforeach()
if(out_folder)
  string(APPEND install "  SetOutPath \"$INSTDIR\"\n")
endif()
string(APPEND install "!macroend\n")

# The files, then their folders, innermost first.
set(delete "!macro VELMARRO_DELETE_FILES\n")
foreach(file IN LISTS files)
  string(REPLACE "/" "\\" windows_file "${file}")
  string(APPEND delete "  Delete \"$INSTDIR\\${windows_file}\"\n")
endforeach()
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  string(REPLACE "/" "\\" windows_folder "${folder}")
  string(APPEND delete "  RMDir \"$INSTDIR\\${windows_folder}\"\n")
endforeach()
string(APPEND delete "!macroend\n")
file(WRITE "${CPACK_TOPLEVEL_DIRECTORY}/velmarro-files.nsh" "${install}${delete}")
