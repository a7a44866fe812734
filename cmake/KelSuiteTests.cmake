# Run after a test program is linked: lists its tests and writes one ctest
# entry per test suite (the suite's cases in one process). Inputs: EXE, DIR
# (working folder), OUT (the ctest file written), PROPS (a file holding the
# entries' extra properties as ctest text), TIMEOUT, DISCOVERY_TIMEOUT.
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND "${EXE}" --gtest_list_tests
  WORKING_DIRECTORY "${DIR}"
  TIMEOUT ${DISCOVERY_TIMEOUT}
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "listing the tests of ${EXE} failed (${rc}):\n${listing}\n${errors}")
endif()
file(READ "${PROPS}" props)
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
set(pending FALSE)
set(text "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    set(pending TRUE)
  elseif(pending AND line MATCHES "^  [^ #]")
    set(pending FALSE)
    string(APPEND text
      "add_test([==[${suite}]==] \"${EXE}\" [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY \"${DIR}\" "
      "SKIP_REGULAR_EXPRESSION [==[\\[  PASSED  \\] 0 tests\\.]==] TIMEOUT ${TIMEOUT} ${props})\n")
  endif()
endforeach()
file(WRITE "${OUT}" "${text}")
