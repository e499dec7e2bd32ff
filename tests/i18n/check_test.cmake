# The catalogue check as the build runs it: the catalogue as committed passes;
# the same catalogue with one translation taken back fails, naming its text.
#   cmake -DLUPDATE=... -DLUPDATE_OPTIONS=a|b|... -DPROJECT_IN=... -DPROJECT_GENERATOR=...
#         -DCHECK_SCRIPT=... -DCATALOGUE=... -DWORK_DIR=... -P check_test.cmake
string(REPLACE "|" ";" lupdate_options "${LUPDATE_OPTIONS}")
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(run_check catalogue outcome output)
  execute_process(COMMAND ${CMAKE_COMMAND} -DLUPDATE=${LUPDATE} "-DLUPDATE_OPTIONS=${lupdate_options}"
                          -DPROJECT_IN=${PROJECT_IN} -DPROJECT_GENERATOR=${PROJECT_GENERATOR}
                          -DCATALOGUE=${catalogue} -DWORK_DIR=${WORK_DIR}
                          -DSTAMP=${WORK_DIR}/stamp -P ${CHECK_SCRIPT}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${outcome} ${status} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

run_check(${CATALOGUE} status output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the committed catalogue fails its check:\n${output}")
endif()

file(READ ${CATALOGUE} content)
set(taken_back "<source>Archivo BMP cargado.</source>\n        <translation type=\"unfinished\"></translation>")
string(REGEX REPLACE "<source>Archivo BMP cargado.</source>[ \n]*<translation>[^<]*</translation>"
       "${taken_back}" unfinished "${content}")
if(unfinished STREQUAL content)
  message(FATAL_ERROR "the test's text \"Archivo BMP cargado.\" is not in the catalogue")
endif()
file(WRITE ${WORK_DIR}/unfinished.ts "${unfinished}")
run_check(${WORK_DIR}/unfinished.ts status output)
if(status EQUAL 0)
  message(FATAL_ERROR "a catalogue with an unfinished translation passed the check")
endif()
if(NOT output MATCHES "StateLook: Archivo BMP cargado.")
  message(FATAL_ERROR "the check failed without naming the text:\n${output}")
endif()
message(STATUS "the check passes the catalogue and refuses an unfinished one")
