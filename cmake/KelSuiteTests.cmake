# Run after a test program is linked: lists its tests and writes one ctest
# entry per test suite (the suite's cases in one process). Inputs: EXE, DIR
# (working folder), OUT (the ctest file written), PROPS (a file holding the
# entries' extra properties as ctest text), TIMEOUT, DISCOVERY_TIMEOUT, SPLIT,
# WRAPPER (a file holding the command, as ctest text, that starts each entry).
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
set(wrapper "")
if(WRAPPER AND EXISTS "${WRAPPER}")
  file(READ "${WRAPPER}" wrapper)
endif()
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
# Suites in order, each with its number of cases: the count is the entry's
# COST, so that on a first run (before ctest has times of its own) the big
# suites start first instead of last.
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    set(count_${suite} 0)
  elseif(NOT suite STREQUAL "" AND line MATCHES "^  ([^ #][^ ]*)")
    if(count_${suite} EQUAL 0)
      list(APPEND suites "${suite}")
    endif()
    math(EXPR count_${suite} "${count_${suite}} + 1")
    list(APPEND cases_${suite} "${CMAKE_MATCH_1}")
  endif()
endforeach()
function(_kel_entry_wrapper entry out)
  string(MD5 h "${EXE}/${entry}")
  string(SUBSTRING "${h}" 0 4 h)
  math(EXPR n "0x${h} % 30000 + 1000")
  string(REPLACE "@SERVER@" "${n}" w "${wrapper}")
  set(${out} "${w}" PARENT_SCOPE)
endfunction()

# Suites named in SPLIT (comma-separated; their cases take long) become one
# entry per case, "Suite.Case", started before the others.
string(REPLACE "," ";" split "${SPLIT}")
# Entries started through a wrapper (window programs under a virtual X
# server) are long: they go first. "@SERVER@" in the wrapper becomes a
# number of the entry's own (the display the runner starts looking from, so
# that runners started at once do not pick the same one).
set(base_cost 0)
if(NOT wrapper STREQUAL "")
  set(base_cost 500)
endif()
set(text "")
foreach(suite IN LISTS suites)
  if(suite IN_LIST split)
    foreach(name IN LISTS cases_${suite})
      _kel_entry_wrapper("${suite}.${name}" w)
      string(APPEND text
        "add_test([==[${suite}.${name}]==] ${w}\"${EXE}\" [==[--gtest_filter=${suite}.${name}]==])\n"
        "set_tests_properties([==[${suite}.${name}]==] PROPERTIES WORKING_DIRECTORY \"${DIR}\" "
        "SKIP_RETURN_CODE 77 TIMEOUT ${TIMEOUT} "
        "COST 1000 ${props})\n")
    endforeach()
    continue()
  endif()
  _kel_entry_wrapper("${suite}" w)
  math(EXPR cost "${base_cost} + ${count_${suite}}")
  string(APPEND text
    "add_test([==[${suite}]==] ${w}\"${EXE}\" [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY \"${DIR}\" "
    "SKIP_RETURN_CODE 77 TIMEOUT ${TIMEOUT} "
    "COST ${cost} ${props})\n")
endforeach()
file(WRITE "${OUT}" "${text}")
