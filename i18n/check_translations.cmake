# Scans the sources into a copy of the catalogue and fails, naming each text,
# when one has no finished translation: a new text, or one whose Spanish
# changed since it was translated.
#   cmake -DLUPDATE=... -DLUPDATE_OPTIONS=... -DPROJECT_IN=... -DPROJECT_GENERATOR=...
#         -DCATALOGUE=... -DWORK_DIR=... -DSTAMP=... -P check_translations.cmake
set(scanned ${WORK_DIR}/catalogue_check.ts)
set(project ${WORK_DIR}/catalogue_check.json)
file(REMOVE ${STAMP})
file(COPY_FILE ${CATALOGUE} ${scanned})
execute_process(COMMAND ${CMAKE_COMMAND} -DIN_FILE=${PROJECT_IN} -DOUT_FILE=${project} -P ${PROJECT_GENERATOR}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not write the lupdate project ${project}")
endif()
# The catalogue named here replaces the project's own, hence lupdate's remark.
execute_process(COMMAND ${LUPDATE} -silent ${LUPDATE_OPTIONS} -project ${project} -ts ${scanned}
                RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lupdate could not scan the sources into ${scanned}")
endif()

# One line at a time; a semicolon in a text must not split the list.
file(READ ${scanned} content)
string(REPLACE ";" "<semicolon>" content "${content}")
string(REPLACE "\n" ";" lines "${content}")
set(context "")
set(source "")
set(missing "")
foreach(line IN LISTS lines)
  if(line MATCHES "<name>(.*)</name>")
    set(context "${CMAKE_MATCH_1}")
  elseif(line MATCHES "<source>(.*)")
    string(REGEX REPLACE "</source>.*" "" source "${CMAKE_MATCH_1}")
  elseif(line MATCHES "<translation type=\"unfinished\"" OR line MATCHES "<translation></translation>")
    string(REPLACE "<semicolon>" ";" source "${source}")
    string(APPEND missing "  ${context}: ${source}\n")
  endif()
endforeach()

if(missing)
  message(FATAL_ERROR
    "These texts have no finished English translation in ${CATALOGUE}:\n${missing}"
    "Run `cmake --build <build> --target update_translations`, translate them in the "
    "catalogue (Qt Linguist, or by hand: drop type=\"unfinished\"), and build again.")
endif()
file(TOUCH ${STAMP})
