# Writes the package's changelog in Debian's format from NEWS, one entry for
# each "Version" of NEWS with its bullets as they are wrapped there.
#   cmake -DNEWS=FILE -DOUTPUT=FILE -DPACKAGE=NAME -DMAINTAINER=NAME_AND_ADDRESS -P news_to_changelog.cmake

file(STRINGS "${NEWS}" lines)
set(changelog "")
set(entry_open FALSE)
set(trailer "")

foreach(line IN LISTS lines)
  if(line MATCHES "^Version (.+)$")
    if(entry_open)
      string(APPEND changelog "\n${trailer}\n\n")
    endif()
    string(APPEND changelog "${PACKAGE} (${CMAKE_MATCH_1}) unstable; urgency=medium\n\n")
    set(entry_open TRUE)
  elseif(line MATCHES "^Released: ([0-9-]+)$")
    execute_process(COMMAND date -R -u -d "${CMAKE_MATCH_1}"
                    OUTPUT_VARIABLE released OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(trailer " -- ${MAINTAINER}  ${released}")
  elseif(line MATCHES "^ \\* (.*)$")
    string(APPEND changelog "  * ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^   (.*)$")
    string(APPEND changelog "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()

if(NOT entry_open OR trailer STREQUAL "")
  message(FATAL_ERROR "${NEWS} holds no \"Version\" with a \"Released:\" date")
endif()
string(APPEND changelog "\n${trailer}\n")
file(WRITE "${OUTPUT}" "${changelog}")
