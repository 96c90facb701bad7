# The packages `scripts/package` makes with CPack: a Debian package on Linux;
# a zip and an NSIS installer of the Windows programs in the cross build.

set(CPACK_PACKAGE_NAME velmarro)
set(CPACK_PACKAGE_VENDOR "The Velmarro developers")
set(CPACK_PACKAGE_CONTACT "${VELMARRO_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${VELMARRO_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn Retrosheet game logs into DMB schedule files")
set(CPACK_PACKAGE_DESCRIPTION
"Velmarro turns a Retrosheet game log, a comma-separated file with one game
to a line, into a schedule file for the DMB baseball game: one line for every
game that was not a tie. The desktop program asks for the game log and the
schedule file; velmarro-convert does the same from a shell, for one season or
many.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME velmarro-${PROJECT_VERSION}-windows-x64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_per_generator.cmake)
  # The same commit makes the same zip and installer wherever it is built.
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/windows/stage_for_packing.cmake)
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/windows/remake_zip.cmake)

  # The installer, when `makensis` is there to make it.
  find_program(VELMARRO_MAKENSIS makensis)
  if(VELMARRO_MAKENSIS)
    list(APPEND CPACK_GENERATOR NSIS)
  endif()
  # The installer comes from a template of our own (packaging/windows): it
  # installs for the current user or for all users. A 64-bit installer for the
  # 64-bit programs: it runs only where they do.
  list(PREPEND CPACK_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/windows)
  set(CPACK_NSIS_DEFINES "Target amd64-unicode")
  set(CPACK_PACKAGE_INSTALL_DIRECTORY Velmarro)
  set(CPACK_NSIS_PACKAGE_NAME Velmarro)
  set(CPACK_NSIS_DISPLAY_NAME "Velmarro ${PROJECT_VERSION}")
  set(CPACK_NSIS_MUI_ICON ${VELMARRO_WINDOWS_ICON})
  set(CPACK_NSIS_MUI_UNIICON ${VELMARRO_WINDOWS_ICON})
  # The program of the Start menu entry and of the icon in "Installed apps".
  set(CPACK_NSIS_INSTALLED_ICON_NAME velmarro.exe)
  set(CPACK_NSIS_URL_INFO_ABOUT "${VELMARRO_HOMEPAGE}")
  set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Qt loads its platform plugins at run time, where dpkg-shlibdeps cannot see
  # them.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

include(CPack)
