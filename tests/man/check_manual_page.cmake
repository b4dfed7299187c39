# cmake -DGROFF=... [-DMAN=...] -DPAGE=... -DVERSION=... -P check_manual_page.cmake
# Fails when groff, with every warning on, has anything to say about the page, also as man
# renders it for a terminal of 80 and of 60 columns (man --warnings, where man is installed),
# or when the page's title line names another version than the one being built.
execute_process(
  COMMAND ${GROFF} -ww -man -Tutf8 -z ${PAGE}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff on ${PAGE} (status ${status}):\n${warnings}")
endif()

if(MAN)
  foreach(width 80 60)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=${width} ${MAN} --warnings=w -l ${PAGE}
      RESULT_VARIABLE status
      OUTPUT_VARIABLE output
      ERROR_VARIABLE warnings)
    if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
      message(FATAL_ERROR "man --warnings on ${PAGE}, ${width} columns (status ${status}):\n"
                          "${warnings}")
    endif()
  endforeach()
endif()

file(STRINGS ${PAGE} title REGEX "^\\.TH ")
if(NOT title MATCHES "\"QP ${VERSION}\"")
  message(FATAL_ERROR "the title line of ${PAGE} does not name QP ${VERSION}: ${title}")
endif()
