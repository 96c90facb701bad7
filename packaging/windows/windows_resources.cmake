# Gives a Windows program Velmarro's icon, its version information (product,
# version, license) and its application manifest, compiled by windres.
#   velmarro_add_windows_resources(TARGET DESCRIPTION)
function(velmarro_add_windows_resources target description)
  set(VELMARRO_RC_NAME ${target})
  set(VELMARRO_RC_DESCRIPTION "${description}")
  set(rc_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  set(VELMARRO_WINDOWS_MANIFEST ${PROJECT_SOURCE_DIR}/packaging/windows/velmarro.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/velmarro.rc.in ${rc_file} @ONLY)
  target_sources(${target} PRIVATE ${rc_file})
  set_source_files_properties(${rc_file} PROPERTIES OBJECT_DEPENDS
    "${VELMARRO_WINDOWS_ICON};${VELMARRO_WINDOWS_MANIFEST}")
  add_dependencies(${target} velmarro_windows_icon)
endfunction()
