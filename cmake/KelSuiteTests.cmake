# Run after a test program is linked: lists its tests and writes its ctest
# entries, each of whole suites (their cases in one process). Inputs: EXE, DIR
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
# Without a wrapper, suites that follow one another share an entry until it
# holds GROUP_CASES cases: most suites take a few milliseconds, and a
# sanitized program's start and leak check at its end cost more than that.
# An entry of several suites is named after them all ("A,B,C"), so that
# `ctest -R` still finds each.
set(group_cases 1)
if(wrapper STREQUAL "")
  set(group_cases 20)
endif()
set(text "")
set(group "")
set(group_count 0)
function(_kel_suite_entry names count)
  list(JOIN names "," entry)
  set(filter "")
  foreach(s IN LISTS names)
    list(APPEND filter "${s}.*")
  endforeach()
  list(JOIN filter ":" filter)
  _kel_entry_wrapper("${entry}" w)
  math(EXPR cost "${base_cost} + ${count}")
  string(APPEND text "add_test([==[${entry}]==] ${w}\"${EXE}\" [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${entry}]==] PROPERTIES WORKING_DIRECTORY \"${DIR}\" "
    "SKIP_RETURN_CODE 77 TIMEOUT ${TIMEOUT} "
    "COST ${cost} ${props})\n")
  set(text "${text}" PARENT_SCOPE)
endfunction()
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
  list(APPEND group "${suite}")
  math(EXPR group_count "${group_count} + ${count_${suite}}")
  if(group_count GREATER_EQUAL group_cases)
    _kel_suite_entry("${group}" ${group_count})
    set(group "")
    set(group_count 0)
  endif()
endforeach()
if(group)
  _kel_suite_entry("${group}" ${group_count})
endif()
file(WRITE "${OUT}" "${text}")
